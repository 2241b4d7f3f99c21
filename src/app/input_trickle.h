#pragma once
// Button and key events fed to the frames one change per button or key per frame. ImGui sees a
// button or a key only as "down" or "up" at the start of a frame; a tap whose press and release
// both arrive between two frames (a touchpad tap, a quick key, a frame slowed by a busy machine)
// would otherwise never be seen down, and the click or key would be lost.
#include <cstdint>
#include <deque>
#include <vector>

namespace qm {

struct InputEvent {
    enum class Kind : std::uint8_t { MouseButton, Key };
    Kind kind = Kind::MouseButton;
    int code = 0;      // the button number, or the key code
    bool down = false;
    bool operator==(const InputEvent&) const = default;
};

class InputTrickle {
public:
    void push(InputEvent event) { queue_.push_back(event); }
    // The events the next frame takes, in arrival order: it stops before an event for a button or
    // key that already changed in this frame, so a press and its release land in two frames.
    std::vector<InputEvent> take_frame();
    bool pending() const { return !queue_.empty(); }

private:
    std::deque<InputEvent> queue_;
};

}  // namespace qm
