#pragma once
// The window's title and sizes, from the command line.
#include <string>

#include "backend/start_options.h"

namespace qm {

struct WindowOptions {
    std::string title;     // "Quillmoor 1.01"
    float width = 1240;    // inner size, logical points
    float height = 820;
    float min_width = 960;
    float min_height = 620;
    int icon_size = 64;    // the window icon, drawn by icon_pixels
};

WindowOptions window_options(const StartOptions& options);

}  // namespace qm
