#include "app/frame_pacing.h"

namespace qm {

void FramePacer::woke(Wake why) { frames_left_ = why == Wake::Input ? INPUT_BURST : TIMER_BURST; }

FrameWait FramePacer::after_frame(const FrameFacts& frame) {
    const bool changed = !last_picture_ || *last_picture_ != frame.picture;
    last_picture_ = frame.picture;
    if (frame.took_input) after_input_ = FRAMES_AFTER_INPUT;
    if (frame.input_pending) return {true, std::nullopt};
    if (after_input_ > 0) {
        --after_input_;
        return {true, std::nullopt};
    }
    if ((changed || frame.picture_incomplete) && frames_left_ > 0) {
        --frames_left_;
        return {true, std::nullopt};
    }
    return {false, frame.repaint};
}

}  // namespace qm
