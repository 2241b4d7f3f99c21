#pragma once
// Opens the window and runs its frames until it closes: the GLFW and OpenGL side of the program.
#include <functional>

#include "app/app_state.h"
#include "app/services.h"
#include "backend/start_options.h"

namespace qm {

// Optional additions to the frame loop, for programs that drive the window (the scene programs
// of the tests). The application itself passes none.
struct WindowHooks {
    // Runs each frame after the state has taken in its channels, before drawing.
    std::function<void(AppState&)> before_draw;
    // Runs after each frame is on screen, with whether the loop draws the next one at once.
    std::function<void(const AppState&, bool settling)> after_frame;
    // While this says true, screenshot mode does not count frames.
    std::function<bool(const AppState&)> hold_capture;
};

// Returns the process exit code: 0, or 1 when the window could not be opened.
int run_window(const StartOptions& options, Services services, const WindowHooks& hooks = {});

}  // namespace qm
