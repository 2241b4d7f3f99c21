#pragma once
// The pages of the window, in navigation order, and how the command line names them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

enum class Page : std::uint8_t { CopyDisk, CopyPartition, MakeBootable, ManageDisks, Activity, About };

// The names the command line's --page takes, compared exactly. Copy a disk has none: it is the
// page without --page.
struct StartPageName {
    const char* name;
    Page page;
};
inline constexpr StartPageName START_PAGE_NAMES[] = {
    {"partition", Page::CopyPartition}, {"bootable", Page::MakeBootable},
    {"manage", Page::ManageDisks},      {"activity", Page::Activity},
    {"about", Page::About},
};

bool is_start_page_name(std::string_view name);

// The page a name gives; no name, or one that is not in START_PAGE_NAMES, is the Copy-a-disk page
// (the entry refuses such names before a window opens).
Page page_from_name(const std::optional<std::string>& name);

}  // namespace qm
