#include "pages/about_check.h"

namespace qm {

CheckCardView check_card_view(const AboutCheckState& state) {
    CheckCardView view;
    view.button = state.result ? CHECK_AGAIN_BUTTON : CHECK_BUTTON;
    view.button_enabled = !state.running;
    if (state.running) {
        view.status = CHECK_RUNNING;
        return view;
    }
    if (!state.result) {
        view.status = CHECK_INTRO;
        return view;
    }
    const WindowsCheck& check = *state.result;
    view.status = check_summary(check);
    const bool good = check.error.empty() && !check.needs.empty() && missing_count(check) == 0 &&
                      !check.listing_error && check.storage_loads != false;
    view.tone = good ? CheckTone::Good : CheckTone::Bad;
    view.facts = check_fact_lines(check);
    for (const CheckedNeed& need : check.needs) {
        if (!need.found) view.missing.push_back(need.kind + ": " + need.what);
    }
    view.can_copy = true;
    return view;
}

std::string check_clipboard_text(const AboutCheckState& state) {
    return state.result ? windows_check_report(*state.result) : std::string();
}

bool poll_windows_check(AboutCheckState& state) {
    if (!state.running) return false;
    std::optional<WindowsCheck> done = state.running->try_receive();
    if (!done) return true;
    state.running.reset();
    state.result = std::move(*done);
    return false;
}

}  // namespace qm
