#pragma once
// The About page: name, version and purpose, what the program offers, and a few facts.
#include <string>

#include <functional>

#include "pages/about_check.h"
#include "pages/page_context.h"

namespace qm {

inline constexpr const char* ABOUT_WHATS_NEW_TITLE = "What's new";
inline constexpr const char* ABOUT_WHATS_NEW[] = {
    "Guided steps on every page, with visual maps of each disk's partitions",
    "Make bootable: choose UEFI, BIOS or both, pick the boot menu language, and see the exact "
    "command first",
    "Missing EFI partition? It can be created for you instead of stopping with an error",
    "Boot check: see whether a disk can start Windows before you try it",
    "Copying a disk plans the new layout for you and warns when it won't fit",
    "Typed confirmation before anything is erased, and Windows' own disk is protected",
    "A live progress bar, elapsed time and a full activity log",
};
inline constexpr const char* ABOUT_GOOD_TO_KNOW_TITLE = "Good to know";
inline constexpr const char* ABOUT_FILE_BY_FILE =
    "Copying works file by file, so the target can be smaller than the source as long as the "
    "files fit.";
inline constexpr const char* ABOUT_ADMIN_RIGHTS =
    "Disk changes need administrator rights. Without them Quillmoor can still show your disks.";
inline constexpr const char* ABOUT_PROVENANCE =
    "Quillmoor is built with Dear ImGui and GLFW; every disk change is a PowerShell script run by "
    "Windows itself.";

// "Version 1.01  ·  Easily copy and manage disks and partitions"
std::string about_version_line();
// "Logs are kept in C:\Users\...\Temp\Quillmoor"
std::string logs_kept_in(const std::string& log_folder);

// `start_check` starts "Check this PC" on a worker; the page keeps its receiver in `check`.
void draw_about_page(PageContext& context, AboutCheckState& check,
                     const std::function<WindowsCheckReceiver()>& start_check);

}  // namespace qm
