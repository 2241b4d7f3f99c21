#pragma once
// The confirmation every disk-changing operation starts through: what will happen, an optional
// warning, optionally a word the user must type, and the operation to start when confirmed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct Confirmation {
    std::string title;
    std::vector<std::string> body;
    std::optional<std::string> warning;
    bool danger = false;                    // warning and confirm button red instead of amber/accent
    std::optional<std::string> typed_word;  // "ERASE", "DELETE" or "FORMAT"
    std::string typed;                      // what the user typed so far
    std::string confirm_label;
    // The operation started on confirmation.
    std::string operation_title;
    std::string script;
    bool script_shown = false;  // the "Show the script" expander is open
};

inline constexpr const char* CONFIRM_CANCEL_LABEL = "Cancel";
inline constexpr const char* CONFIRM_CANCEL_TOOLTIP =
    "Cancel the operation and go back to Quillmoor";
inline constexpr const char* SHOW_SCRIPT_LABEL = "Show the script";
inline constexpr const char* COPY_SCRIPT_LABEL = "Copy";

// Said on every change to a partition of the disk the running Windows starts from.
inline constexpr const char* WINDOWS_DISK_WARNING =
    "This is the disk Windows runs from: a mistake here can stop the computer from starting.";

// Adds a line to the warning, under what it says already.
void add_warning(Confirmation& confirmation, std::string_view line);

// The typed text, without white space at its ends, is the word in any ASCII letter case.
bool typed_word_matches(std::string_view typed, std::string_view word);
// The confirm button is enabled: no word is asked for, or the typed text matches it.
bool confirm_enabled(const Confirmation& confirmation);
// "To confirm, type ERASE below:"
std::string typed_word_prompt(std::string_view word);

enum class ConfirmChoice { None, Confirm, Cancel };

// Draws the modal over the whole window and reports the user's choice for this frame. The typed
// text is edited in place. Call every frame while a confirmation is pending.
ConfirmChoice draw_confirmation_modal(Confirmation& confirmation);

}  // namespace qm
