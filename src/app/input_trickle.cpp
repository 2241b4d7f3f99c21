#include "app/input_trickle.h"

#include <algorithm>

namespace qm {

std::vector<InputEvent> InputTrickle::take_frame() {
    std::vector<InputEvent> frame;
    while (!queue_.empty()) {
        const InputEvent& next = queue_.front();
        const bool seen = std::any_of(frame.begin(), frame.end(), [&](const InputEvent& e) {
            return e.kind == next.kind && e.code == next.code;
        });
        if (seen) break;
        frame.push_back(next);
        queue_.pop_front();
    }
    return frame;
}

}  // namespace qm
