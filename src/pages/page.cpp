#include "pages/page.h"

namespace qm {

Page page_from_name(const std::optional<std::string>& name) {
    if (!name) return Page::CopyDisk;
    if (*name == "partition") return Page::CopyPartition;
    if (*name == "bootable") return Page::MakeBootable;
    if (*name == "manage") return Page::ManageDisks;
    if (*name == "activity") return Page::Activity;
    if (*name == "about") return Page::About;
    return Page::CopyDisk;
}

}  // namespace qm
