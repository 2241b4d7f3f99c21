#pragma once
// The developer screenshot mode: once the first listing is in (or 12 seconds have passed) and the
// picture has settled (three frames in a row drew the same, with nothing still hidden or waiting
// for the font atlas), or else after 120 frames (a spinner never settles), the window's content is
// captured into a PNG or BMP file and the window closes.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class ScreenshotClock {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int CAPTURE_AFTER = 119;        // the 120th counted frame asks for a capture
    static constexpr int SETTLED_FRAMES = 3;         // settled frames in a row that end the wait
    static constexpr int GIVE_UP_AFTER = 600;        // no image by then: close without one
    static constexpr std::chrono::seconds LISTING_WAIT{12};

    enum class Action { None, Capture, Close };

    explicit ScreenshotClock(Clock::time_point start) : start_(start) {}

    // Called once per frame. `first_listing_running`: the first listing has not reported yet;
    // `settled`: the frame drew what the one before it drew, and nothing is left to show.
    Action on_frame(bool first_listing_running, Clock::time_point now, bool settled = false);
    int counted_frames() const { return counter_; }

private:
    Clock::time_point start_;
    int counter_ = 0;
    int settled_ = 0;
    bool capture_requested_ = false;
};

// Writes captured pixels to `path`: rows top first, RGB taken and alpha forced to 255, the file's
// folder created first. False when the format is unknown or writing failed.
bool write_screenshot(const std::string& path, int width, int height,
                      std::vector<std::uint8_t> rgba);

}  // namespace qm
