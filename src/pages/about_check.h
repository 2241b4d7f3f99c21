#pragma once
// "Check this PC" on the About page: its state, the pure view of its card, and the poll that
// takes the result from the worker. The check itself is backend/windows_check.
#include <optional>
#include <string>
#include <vector>

#include "backend/channel.h"
#include "backend/windows_check.h"

namespace qm {

using WindowsCheckReceiver = Receiver<WindowsCheck>;

inline constexpr const char* CHECK_CARD_TITLE = "Check this PC";
inline constexpr const char* CHECK_INTRO =
    "See whether this Windows has everything Quillmoor uses. Nothing is changed. If something "
    "does not work, copy the report into your bug report.";
inline constexpr const char* CHECK_BUTTON = "Check this PC";
inline constexpr const char* CHECK_AGAIN_BUTTON = "Check again";
inline constexpr const char* CHECK_RUNNING = "Checking this PC...";
inline constexpr const char* COPY_REPORT_BUTTON = "Copy report";

struct AboutCheckState {
    std::optional<WindowsCheckReceiver> running;  // the check under way, drained each frame
    std::optional<WindowsCheck> result;           // the last finished check
};

enum class CheckTone { Plain, Good, Bad };

struct CheckCardView {
    std::string button;          // "Check this PC", or "Check again" once a result is shown
    bool button_enabled = true;  // not while a check runs
    std::string status;          // the intro, "Checking this PC..." or the summary
    CheckTone tone = CheckTone::Plain;
    std::vector<std::string> facts;    // "Windows: ...", one line each
    std::vector<std::string> missing;  // "Copy a disk: diskpart.exe", one line each
    bool can_copy = false;       // "Copy report" shows once there is a report
};

CheckCardView check_card_view(const AboutCheckState& state);

// The report "Copy report" puts on the clipboard; empty while there is none.
std::string check_clipboard_text(const AboutCheckState& state);

// Takes a finished check from the worker. True while the check still runs.
bool poll_windows_check(AboutCheckState& state);

}  // namespace qm
