#pragma once
// When the window draws its next frame. An idle window draws nothing and uses no CPU; but a click
// takes a frame to register the press, one for the release and one to draw what it opened, and a
// job started by a frame must be looked at again. So the loop decides after each frame, from what
// that frame left behind: while the picture still changes from one frame to the next, or input is
// still queued, draw again at once; once it has settled, wait for input or for the repaint that a
// running listing or job asks for.
#include <cstdint>
#include <optional>

namespace qm {

// What woke the loop before a frame.
enum class Wake : std::uint8_t { Input, Timer };

struct FrameWait {
    bool draw_now = false;           // poll input and draw at once
    std::optional<double> timeout;   // otherwise wait for input at most this long (seconds);
                                     // nothing: wait for input however long it takes
    bool operator==(const FrameWait&) const = default;
};

// Frames in a row whose picture may still differ from the one before: after input (a popup, a
// page switch, a hover settling) and after a timed repaint (a job's new step, a finished job).
// A spinner or an animated bar changes every frame; these bounds keep it from running the loop
// flat out, and its own repaint interval keeps it moving.
inline constexpr int INPUT_BURST = 30;
inline constexpr int TIMER_BURST = 3;

// A click's effect can reach the screen only in the frames after the one that took it: a request
// the frame carries out at its end, a popup whose window ImGui keeps hidden in its first frame
// while it measures it. So after a frame that took input, this many frames are drawn whatever
// their pictures, before equal pictures may end the burst.
inline constexpr int FRAMES_AFTER_INPUT = 2;

struct FrameFacts {
    std::uint64_t picture = 0;         // a hash of everything the frame drew
    bool took_input = false;           // the frame was fed a button, key, character, wheel or move
    bool picture_incomplete = false;   // a window is still hidden while ImGui sizes it
    bool input_pending = false;        // events wait to be fed to later frames
    std::optional<double> repaint;     // the interval the state asks for now (a listing or a job
                                       // that runs, possibly started by this very frame)
};

class FramePacer {
public:
    // Called when the loop wakes, before the frame is drawn.
    void woke(Wake why);
    // Called after a frame with what it saw and drew: see FrameFacts.
    FrameWait after_frame(const FrameFacts& frame);

private:
    std::optional<std::uint64_t> last_picture_;
    int frames_left_ = INPUT_BURST;
    int after_input_ = 0;  // frames still owed to the last input
};

}  // namespace qm
