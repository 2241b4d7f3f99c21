// The window's frame loop: GLFW window and OpenGL context, ImGui backends, theme for the monitor's
// content scale, idle waiting, and the screenshot capture.
#include "app/window_loop.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_pacing.h"
#include "app/picture_hash.h"
#include "app/screenshot_mode.h"
#include "app/window_input.h"
#include "app/window_glyphs.h"
#include "app/window_frame.h"
#include "app/window_options.h"
#include "icon/icon_pixels.h"
#include "ui/fonts.h"
#include "ui/theme.h"

namespace qm {
namespace {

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
    std::vector<std::uint8_t> pixels = icon_pixels(static_cast<std::uint32_t>(size));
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

// Screenshot runs tell how large the atlas is, so its growth with new scripts shows in logs.
void report_atlas() {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    std::fprintf(stderr, "Font atlas: %dx%d pixels, %zu characters beyond the usual scripts\n",
                 atlas.TexWidth, atlas.TexHeight, atlas_glyphs().size());
}

void upload_fonts(bool report) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    if (report) report_atlas();
}

void reinstall_theme(float scale, bool report) {
    install_theme(scale);
    upload_fonts(report);
}

}  // namespace

int run_window(const StartOptions& options, Services services, const WindowHooks& hooks) {
    const WindowOptions window = qm::window_options(options);
    if (!glfwInit()) {
        std::fprintf(stderr, "The window could not be opened: GLFW did not start.\n");
        return 1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    const float start_scale = primary_monitor_scale();
    GLFWwindow* handle = glfwCreateWindow(
        static_cast<int>(window.width * start_scale),
        static_cast<int>(window.height * start_scale), window.title.c_str(),
        nullptr, nullptr);
    if (handle == nullptr) {
        std::fprintf(stderr, "The window could not be opened: no OpenGL 3 context.\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(handle);
    glfwSwapInterval(1);
    set_window_icon(handle, window.icon_size);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui_ImplGlfw_InitForOpenGL(handle, true);
    install_window_input(handle);
    ImGui_ImplOpenGL3_Init("#version 130");

    float scale = window_scale(handle);
    install_theme(scale);
    // Made now rather than in the first NewFrame, so that an atlas rebuilt before that frame
    // replaces this texture instead of leaving it behind.
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    const bool report_fonts = options.screenshot.has_value();
    if (report_fonts) report_atlas();
    glfwSetWindowSizeLimits(handle, static_cast<int>(window.min_width * scale),
                            static_cast<int>(window.min_height * scale), GLFW_DONT_CARE,
                            GLFW_DONT_CARE);

    AppState state = create_app_state(options, std::move(services));
    std::optional<ScreenshotClock> screenshot;
    if (options.screenshot) screenshot.emplace(ScreenshotClock::Clock::now());

    FramePacer pacer;
    FrameWait next{true, std::nullopt};  // the first frame is drawn at once
    std::optional<std::uint64_t> last_picture;
    double last_atlas_rebuild = -ATLAS_REBUILD_SPACING;
    while (!glfwWindowShouldClose(handle)) {
        // Characters new to the atlas (a listing's names, a log line) are baked in here, between
        // frames, and show from the next frame, which is drawn without waiting for input. Too
        // soon after the last rebuild, the loop wakes up again when the next one may run.
        std::optional<double> atlas_wait;
        if (std::optional<GlyphSet> due = atlas_glyphs_due(state)) {
            const double since = glfwGetTime() - last_atlas_rebuild;
            if (since >= ATLAS_REBUILD_SPACING) {
                rebuild_atlas(std::move(*due));
                upload_fonts(report_fonts);
                last_atlas_rebuild = glfwGetTime();
                next.draw_now = true;
            } else {
                atlas_wait = ATLAS_REBUILD_SPACING - since;
            }
        }
        if (screenshot || next.draw_now) {
            glfwPollEvents();
        } else if (const std::optional<double> wait =
                       next.timeout && atlas_wait ? std::min(*next.timeout, *atlas_wait)
                                                  : (next.timeout ? next.timeout : atlas_wait)) {
            const double before = glfwGetTime();
            glfwWaitEventsTimeout(*wait);
            // Woken early: input (or the window system) has something to show.
            pacer.woke(glfwGetTime() - before < *wait * 0.9 ? Wake::Input : Wake::Timer);
        } else {
            // Nothing runs, so nothing can change until input arrives: a window left open all day
            // draws no frames and uses no CPU.
            glfwWaitEvents();
            pacer.woke(Wake::Input);
        }

        // The window's close box while an operation runs asks first; the frame below shows it.
        if (glfwWindowShouldClose(handle) && !request_window_close(state)) {
            glfwSetWindowShouldClose(handle, GLFW_FALSE);
        }

        const float new_scale = window_scale(handle);
        if (new_scale != scale) {
            scale = new_scale;
            reinstall_theme(scale, report_fonts);
            glfwSetWindowSizeLimits(handle, static_cast<int>(window.min_width * scale),
                                    static_cast<int>(window.min_height * scale),
                                    GLFW_DONT_CARE, GLFW_DONT_CARE);
        }

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        const bool took_input = feed_window_input();
        ImGui::NewFrame();
        apply_window_tab();
        begin_frame(state);
        if (hooks.before_draw) hooks.before_draw(state);
        draw_window(state);
        end_frame(state);
        ImGui::Render();

        int fb_width = 0, fb_height = 0;
        glfwGetFramebufferSize(handle, &fb_width, &fb_height);
        glViewport(0, 0, fb_width, fb_height);
        const Rgb fill = palette::PageFill;
        glClearColor(fill.r / 255.0f, fill.g / 255.0f, fill.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        FrameFacts facts;
        facts.picture = picture_hash(*ImGui::GetDrawData());
        facts.took_input = took_input;
        facts.picture_incomplete = picture_incomplete();
        // Screenshot mode captures a settled picture: the same as the last frame's, with nothing
        // hidden and no characters waiting for the atlas.
        const bool settled = screenshot && last_picture == facts.picture &&
                             !facts.picture_incomplete && !atlas_wait && !atlas_glyphs_due(state);
        last_picture = facts.picture;
        if (screenshot && !(hooks.hold_capture && hooks.hold_capture(state))) {
            const bool first_listing_running = state.listing && !state.first_listing_done;
            switch (screenshot->on_frame(first_listing_running, ScreenshotClock::Clock::now(),
                                         settled)) {
                case ScreenshotClock::Action::Capture:
                    if (auto pixels = read_back_buffer(fb_width, fb_height)) {
                        // A file that cannot be written closes the handle all the same.
                        write_screenshot(*options.screenshot, fb_width, fb_height,
                                         std::move(*pixels));
                        glfwSetWindowShouldClose(handle, GLFW_TRUE);
                    }
                    break;
                case ScreenshotClock::Action::Close: glfwSetWindowShouldClose(handle, GLFW_TRUE); break;
                case ScreenshotClock::Action::None: break;
            }
        }
        glfwSwapBuffers(handle);
        if (state.close_requested) glfwSetWindowShouldClose(handle, GLFW_TRUE);
        // Decided from what this frame left: its picture, input still queued, and what runs now
        // (a job this frame's click started keeps its progress repainting).
        facts.input_pending = window_input_pending();
        facts.repaint = repaint_interval(state);
        next = pacer.after_frame(facts);
        if (hooks.after_frame) hooks.after_frame(state, next.draw_now);
    }

    // A job left running would go on changing disks with no handle to show or stop it; end it.
    if (operation_running(state) && !state.cancelled_to_close) cancel_running_operation(state);

    ImGui_ImplOpenGL3_Shutdown();
    remove_window_input(handle);
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(handle);
    glfwTerminate();
    return 0;
}

}  // namespace qm
