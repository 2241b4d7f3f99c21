#pragma once
// Everything the window's frame shows outside the pages, as pure functions of its state: the
// status bar in its five states, the top bar's reload button and administrator area, and the
// navigation pane's rows and counts. Tests call these without a window.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "backend/operation.h"
#include "pages/page.h"
#include "ui/icons.h"

namespace qm {

// "MM:SS" from whole minutes and seconds, each at least two digits; minutes do not wrap at 60.
std::string elapsed_text(std::chrono::steady_clock::duration elapsed);

enum class StatusKind { Ready, Listing, ListingError, Running, Finished };

struct StatusView {
    StatusKind kind = StatusKind::Ready;
    std::string text;      // "Ready", the listing text, the error, the title, or "title: message"
    std::string step;      // Running: the step text
    std::string elapsed;   // Running: elapsed_text since the start
    std::string time_left;  // Running: "about 12 minutes left", empty while no steady estimate
    std::optional<float> progress;  // Running: clamped fraction, absent when unknown (animated)
    bool success = false;           // Finished: green or red
    bool view_log_file = false;     // Finished: the operation reported its log file
    bool buttons_take_clicks = false;  // Finished: past FINISHED_CLICK_GUARD after the result
};

// The finished bar's buttons appear where Cancel was, Dismiss right under it: for this long after
// the result they take no clicks, so that a double-click on Cancel, or a click just as the job
// ends, cannot dismiss a result nobody has read. Longer than Windows' default double-click time.
inline constexpr std::chrono::milliseconds FINISHED_CLICK_GUARD{750};

inline constexpr const char* READY_TEXT = "Ready";
inline constexpr const char* STATUS_LISTING_TEXT = "Listing the connected disks...";
inline constexpr const char* CANCEL_LABEL = "Cancel";
inline constexpr const char* CANCEL_TOOLTIP =
    "Stops the operation now. A disk being copied will be left incomplete.";
inline constexpr const char* DISMISS_LABEL = "Dismiss";
inline constexpr const char* SHOW_DETAILS_LABEL = "Show details";
inline constexpr const char* VIEW_LOG_FILE_LABEL = "View the log file";

// A status-bar message on its one line: the first line of the text, and the whole text as a
// tooltip whenever what is shown is not all of it (more lines, or wider than its room).
struct StatusLine {
    std::string shown;
    std::optional<std::string> tooltip;
};
StatusLine status_line(const std::string& text, const std::function<float(const std::string&)>& width,
                       float room);

StatusView status_view(bool listing_running, const std::optional<std::string>& listing_error,
                       const OperationState* operation, std::chrono::steady_clock::time_point now);

// The close prompt.
inline constexpr const char* CLOSE_RUNNING_TEXT =
    "An operation is still running. Closing Quillmoor now cancels it and can leave the disk "
    "half-copied.";
inline constexpr const char* KEEP_RUNNING_LABEL = "Keep running";
inline constexpr const char* CANCEL_AND_CLOSE_LABEL = "Cancel and close";

// Top bar.
inline constexpr const char* REFRESH_LABEL = "  Refresh";
inline constexpr const char* REFRESHING_LABEL = "  Refreshing...";
inline constexpr const char* REFRESH_TOOLTIP = "Reload the lists";
inline constexpr const char* ADMIN_BADGE_TEXT = "Administrator";
inline constexpr const char* RESTART_ADMIN_LABEL = "Restart as administrator";
inline constexpr const char* RESTART_ADMIN_TOOLTIP =
    "Copying, formatting and making disks bootable need administrator rights.";
inline constexpr const char* VIEW_ONLY_TEXT = "View-only mode";
inline constexpr const char* ADMIN_NOT_GRANTED = "Administrator rights were not granted.";

enum class AdminArea { Hidden, Badge, RestartButton };

struct TopBarView {
    std::string reload_label;
    bool reload_enabled = true;
    AdminArea admin = AdminArea::Hidden;
};

// `admin` is the flag of the last good listing; absent until one arrived.
TopBarView top_bar_view(bool listing_running, bool operation_running, std::optional<bool> admin);

// Navigation pane.
struct NavRow {
    const char* title;
    const char* subtitle;
    IconKind icon;
    Page page;
};

inline constexpr NavRow NAV_TOOLS[] = {
    {"Copy a disk", "Clone a whole disk", IconKind::CopyDisk, Page::CopyDisk},
    {"Copy a partition", "One partition to another", IconKind::CopyPartition, Page::CopyPartition},
    {"Make bootable", "Start Windows from a disk", IconKind::MakeBootable, Page::MakeBootable},
    {"Manage disks", "Partitions, format, erase", IconKind::ManageDisks, Page::ManageDisks},
};
inline constexpr NavRow NAV_MORE[] = {
    {"Activity", "What happened, step by step", IconKind::Activity, Page::Activity},
    {"About", "Quillmoor", IconKind::About, Page::About},
};
inline constexpr const char* NAV_TOOLS_HEADER = "TOOLS";
inline constexpr const char* NAV_MORE_HEADER = "MORE";

// "Version 1.01"
std::string version_text();
// "1 disk connected", "3 disks connected", "0 disks connected".
std::string disks_connected_text(std::size_t count);
// "Found 1 disk.", "Found 3 disks."
std::string found_disks_text(std::size_t count);

}  // namespace qm
