#include "app/window_input.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>

namespace qm {
namespace {

struct InputState {
    GLFWwindow* window = nullptr;
    InputTrickle trickle;
    std::array<bool, ImGuiMouseButton_COUNT> mouse{};
    std::array<bool, GLFW_KEY_LAST + 1> keys{};
    bool tab_pressed = false;  // in the frame being fed
    ImVec2 last_pointer{-1, -1};
};

InputState& input() {
    static InputState state;
    return state;
}

void on_mouse_button(GLFWwindow*, int button, int action, int) {
    if (button < 0 || button >= ImGuiMouseButton_COUNT || action == GLFW_REPEAT) return;
    input().trickle.push({InputEvent::Kind::MouseButton, button, action == GLFW_PRESS});
}

void on_key(GLFWwindow*, int key, int, int action, int) {
    if (key < 0 || key > GLFW_KEY_LAST) return;
    // A held key repeats: each repeat is a new press for ImGui, which sees only down or up, so
    // it travels as a release and a press.
    if (action == GLFW_REPEAT) {
        input().trickle.push({InputEvent::Kind::Key, key, false});
        input().trickle.push({InputEvent::Kind::Key, key, true});
        return;
    }
    input().trickle.push({InputEvent::Kind::Key, key, action == GLFW_PRESS});
}

bool key(int code) { return input().keys[static_cast<std::size_t>(code)]; }

}  // namespace

void install_window_input(GLFWwindow* window) {
    input().window = window;
    glfwSetMouseButtonCallback(window, on_mouse_button);
    glfwSetKeyCallback(window, on_key);
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // A steady caret: a blinking one would change the picture twice a second in an idle window.
    ImGui::GetIO().ConfigInputTextCursorBlink = false;
}

void remove_window_input(GLFWwindow* window) {
    glfwSetMouseButtonCallback(window, nullptr);
    glfwSetKeyCallback(window, nullptr);
    input().window = nullptr;
}

bool feed_window_input() {
    InputState& s = input();
    s.tab_pressed = false;
    const std::vector<InputEvent> events = s.trickle.take_frame();
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::MouseButton) {
            s.mouse[static_cast<std::size_t>(e.code)] = e.down;
        } else {
            s.keys[static_cast<std::size_t>(e.code)] = e.down;
            if (e.code == GLFW_KEY_TAB && e.down) s.tab_pressed = true;
        }
    }
    ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < ImGuiMouseButton_COUNT; ++b) io.MouseDown[b] = s.mouse[static_cast<std::size_t>(b)];
    for (int k = 0; k <= GLFW_KEY_LAST && k < IM_ARRAYSIZE(io.KeysDown); ++k) {
        io.KeysDown[k] = s.keys[static_cast<std::size_t>(k)];
    }
    // Tab is this window's own (apply_window_tab); ImGui's would skip every button.
    io.KeysDown[GLFW_KEY_TAB] = false;
    io.KeyCtrl = key(GLFW_KEY_LEFT_CONTROL) || key(GLFW_KEY_RIGHT_CONTROL);
    io.KeyShift = key(GLFW_KEY_LEFT_SHIFT) || key(GLFW_KEY_RIGHT_SHIFT);
    io.KeyAlt = key(GLFW_KEY_LEFT_ALT) || key(GLFW_KEY_RIGHT_ALT);
#ifdef _WIN32
    io.KeySuper = false;
#else
    io.KeySuper = key(GLFW_KEY_LEFT_SUPER) || key(GLFW_KEY_RIGHT_SUPER);
#endif
    // Enter presses the focused button as Space does; in a text field it stays the field's.
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if ((key(GLFW_KEY_ENTER) || key(GLFW_KEY_KP_ENTER)) && g.ActiveId == 0) {
        io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
    }
    const bool moved = io.MousePos.x != s.last_pointer.x || io.MousePos.y != s.last_pointer.y;
    s.last_pointer = io.MousePos;
    return !events.empty() || moved || io.MouseWheel != 0.0f || io.MouseWheelH != 0.0f ||
           !io.InputQueueCharacters.empty();
}

void apply_window_tab() {
    InputState& s = input();
    if (!s.tab_pressed) return;
    s.tab_pressed = false;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* window = g.NavWindow;
    if (window == nullptr || g.NavWindowingTarget != nullptr ||
        (window->Flags & ImGuiWindowFlags_NoNavInputs) != 0 || g.NavMoveSubmitted || g.IO.KeyCtrl ||
        g.IO.KeyAlt) {
        return;
    }
    // ImGui's own tabbing request, made for every control rather than only for text fields: from
    // the focused control to the next (or, with Shift, the previous), wrapping at either end.
    const bool backwards = g.IO.KeyShift;
    g.NavTabbingDir = backwards ? -1 : (g.NavId != 0 || g.ActiveId != 0 ? +1 : 0);
    ImGui::NavMoveRequestSubmit(ImGuiDir_None, backwards ? ImGuiDir_Up : ImGuiDir_Down,
                                ImGuiNavMoveFlags_Tabbing | ImGuiNavMoveFlags_FocusApi,
                                ImGuiScrollFlags_KeepVisibleEdgeX | ImGuiScrollFlags_KeepVisibleEdgeY);
    g.NavTabbingResultFirst.Clear();
    g.NavTabbingCounter = -1;
    g.NavDisableHighlight = false;
}

bool window_input_pending() { return input().trickle.pending(); }

}  // namespace qm
