#pragma once
// The window's buttons and keys, between GLFW and ImGui: every press and release is queued and
// fed to the frames one change per button or key per frame (input_trickle.h), so no tap is lost
// however slow a frame is; and the keyboard reaches every control: Tab and Shift+Tab move through
// all of them (ImGui on its own tabs only through text fields), Enter and Space press the focused
// one.
#include "app/input_trickle.h"

struct GLFWwindow;

namespace qm {

// Installs the button and key callbacks on `window`, after ImGui's GLFW backend was set up with
// its own callbacks (these two replace its). One window per program.
void install_window_input(GLFWwindow* window);
void remove_window_input(GLFWwindow* window);

// Between ImGui_ImplGlfw_NewFrame and ImGui::NewFrame: this frame's share of the queued events.
// True when the frame gets any input: a button, a key, a character, the wheel or a pointer move.
bool feed_window_input();
// After ImGui::NewFrame, before drawing: the Tab pressed in this frame moves the focus.
void apply_window_tab();

// Events still queued for later frames; the loop keeps drawing while there are.
bool window_input_pending();

}  // namespace qm
