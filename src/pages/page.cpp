#include "pages/page.h"

namespace qm {

bool is_start_page_name(std::string_view name) {
    for (const StartPageName& entry : START_PAGE_NAMES) {
        if (name == entry.name) return true;
    }
    return false;
}

Page page_from_name(const std::optional<std::string>& name) {
    if (!name) return Page::CopyDisk;
    for (const StartPageName& entry : START_PAGE_NAMES) {
        if (*name == entry.name) return entry.page;
    }
    return Page::CopyDisk;
}

}  // namespace qm
