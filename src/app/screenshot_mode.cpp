#include "app/screenshot_mode.h"

#include "platform/system.h"
#include "ui/image_file.h"

namespace qm {

ScreenshotClock::Action ScreenshotClock::on_frame(bool first_listing_running, Clock::time_point now,
                                                  bool settled) {
    if (first_listing_running && now - start_ < LISTING_WAIT) return Action::None;
    ++counter_;
    settled_ = settled ? settled_ + 1 : 0;
    if ((counter_ > CAPTURE_AFTER || settled_ >= SETTLED_FRAMES) && !capture_requested_) {
        capture_requested_ = true;
        return Action::Capture;
    }
    if (capture_requested_ && counter_ > GIVE_UP_AFTER) return Action::Close;
    return Action::None;
}

bool write_screenshot(const std::string& path, int width, int height,
                      std::vector<std::uint8_t> rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    const std::string folder = parent_folder(path);
    if (!folder.empty()) create_folders(folder);
    return write_image_file(path, width, height, rgba);
}

}  // namespace qm
