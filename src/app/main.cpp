// Quillmoor's entry: reads the command line, opens the window and runs its frames until it closes.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/screenshot_mode.h"
#include "app/services.h"
#include "app/window_frame.h"
#include "app/window_options.h"
#include "backend/start_options.h"
#include "icon/icon_pixels.h"
#include "platform/system.h"
#include "ui/theme.h"

namespace {

using qm::ScreenshotClock;

// With nothing running the window sleeps until input arrives; this bounds the sleep.
constexpr double IDLE_WAIT_SECONDS = 10.0;

float window_scale(GLFWwindow* window) {
    float x = 1.0f, y = 1.0f;
    glfwGetWindowContentScale(window, &x, &y);
    return x > 0.0f ? x : 1.0f;
}

float primary_monitor_scale() {
    float x = 1.0f, y = 1.0f;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) glfwGetMonitorContentScale(monitor, &x, &y);
    return x > 0.0f ? x : 1.0f;
}

void set_window_icon(GLFWwindow* window, int size) {
    std::vector<std::uint8_t> pixels = qm::icon_pixels(static_cast<std::uint32_t>(size));
    GLFWimage image{size, size, pixels.data()};
    glfwSetWindowIcon(window, 1, &image);
}

// The back buffer's pixels, top row first; nothing when OpenGL could not read them.
std::optional<std::vector<std::uint8_t>> read_back_buffer(int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(height));
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    if (glGetError() != GL_NO_ERROR) return std::nullopt;
    std::vector<std::uint8_t> top_down(bottom_up.size());
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>(row * (height - 1 - y)), row,
                    top_down.begin() + static_cast<std::ptrdiff_t>(row * y));
    }
    return top_down;
}

void reinstall_theme(float scale) {
    qm::install_theme(scale);
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = qm::command_line_arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    const qm::StartOptions options = qm::parse_start_options(args);
    const qm::WindowOptions window_options = qm::window_options(options);

    if (!glfwInit()) {
        std::fprintf(stderr, "The window could not be opened: GLFW did not start.\n");
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    const float start_scale = primary_monitor_scale();
    GLFWwindow* window = glfwCreateWindow(
        static_cast<int>(window_options.width * start_scale),
        static_cast<int>(window_options.height * start_scale), window_options.title.c_str(),
        nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "The window could not be opened: no OpenGL 3 context.\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);
    set_window_icon(window, window_options.icon_size);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 130");

    float scale = window_scale(window);
    qm::install_theme(scale);
    glfwSetWindowSizeLimits(window, static_cast<int>(window_options.min_width * scale),
                            static_cast<int>(window_options.min_height * scale), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);

    qm::AppState state = qm::create_app_state(options, qm::system_services());
    std::optional<ScreenshotClock> screenshot;
    if (options.screenshot) screenshot.emplace(ScreenshotClock::Clock::now());

    std::optional<double> repaint;
    int busy_frames = 2;  // ImGui settles hover and layout over a frame or two after input
    while (!glfwWindowShouldClose(window)) {
        if (screenshot || busy_frames > 0) {
            glfwPollEvents();
            if (busy_frames > 0) --busy_frames;
        } else {
            glfwWaitEventsTimeout(repaint.value_or(IDLE_WAIT_SECONDS));
            busy_frames = 1;
        }

        const float new_scale = window_scale(window);
        if (new_scale != scale) {
            scale = new_scale;
            reinstall_theme(scale);
            glfwSetWindowSizeLimits(window, static_cast<int>(window_options.min_width * scale),
                                    static_cast<int>(window_options.min_height * scale),
                                    GLFW_DONT_CARE, GLFW_DONT_CARE);
        }

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        repaint = qm::begin_frame(state);
        qm::draw_window(state);
        qm::end_frame(state);
        ImGui::Render();

        int fb_width = 0, fb_height = 0;
        glfwGetFramebufferSize(window, &fb_width, &fb_height);
        glViewport(0, 0, fb_width, fb_height);
        const qm::Rgb fill = qm::palette::PageFill;
        glClearColor(fill.r / 255.0f, fill.g / 255.0f, fill.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        if (screenshot) {
            const bool first_listing_running = state.listing && !state.first_listing_done;
            switch (screenshot->on_frame(first_listing_running, ScreenshotClock::Clock::now())) {
                case ScreenshotClock::Action::Capture:
                    if (auto pixels = read_back_buffer(fb_width, fb_height)) {
                        // A file that cannot be written closes the window all the same.
                        qm::write_screenshot(*options.screenshot, fb_width, fb_height,
                                             std::move(*pixels));
                        glfwSetWindowShouldClose(window, GLFW_TRUE);
                    }
                    break;
                case ScreenshotClock::Action::Close: glfwSetWindowShouldClose(window, GLFW_TRUE); break;
                case ScreenshotClock::Action::None: break;
            }
        }
        glfwSwapBuffers(window);
        if (state.close_requested) glfwSetWindowShouldClose(window, GLFW_TRUE);
    }

    // A job left running would go on changing disks with no window to show or stop it; end it.
    if (qm::operation_running(state)) qm::cancel_running_operation(state);

    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
