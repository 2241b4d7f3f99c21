#include "setup_window.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <cstdint>
#include <vector>

#include "icon/icon_pixels.h"
#include "ui/image_file.h"
#include "wizard_style.h"
#include "wizard_view.h"

namespace qm::setup {

namespace {

constexpr int WIDTH = 620;
constexpr int HEIGHT = 420;
constexpr std::uint32_t SCREENSHOT_FRAME = 60;

GLuint make_logo_texture() {
    constexpr std::uint32_t SIZE = 128;
    std::vector<std::uint8_t> pixels = icon_pixels(SIZE);
    // The toolkit blends premultiplied colours.
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>(pixels[i + c] * pixels[i + 3] / 255);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

// The rendered frame as RGBA rows from the top, alpha forced opaque.
void write_screenshot(GLFWwindow* window, const std::string& path) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    if (width <= 0 || height <= 0) return;
    std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<std::uint8_t> rgba(bottom_up.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottom_up.data() + (height - 1 - y) * row, row, rgba.data() + y * row);
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    write_image_file(path, width, height, rgba);  // errors are ignored: the window closes anyway
}

}  // namespace

int run_wizard_window(SetupWizard wizard, const SetupOptions& options, const WizardActions& actions) {
    if (!glfwInit()) return 2;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    // Not resizable, which also leaves the maximize button disabled.
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    const bool screenshot = options.screenshot_path.has_value();
    if (screenshot) {
        // A capture run must not take the keyboard from whatever the person is doing.
        glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
        glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
    }
    GLFWwindow* window = glfwCreateWindow(WIDTH, HEIGHT, window_title(options).c_str(), nullptr, nullptr);
    if (!window) {
        glfwTerminate();
        return 3;
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    std::vector<std::uint8_t> icon = icon_pixels(64);
    GLFWimage image{64, 64, icon.data()};
    glfwSetWindowIcon(window, 1, &image);

    float scale_x = 1, scale_y = 1;
    glfwGetWindowContentScale(window, &scale_x, &scale_y);
    const float scale = scale_x > 0 ? scale_x : 1.0f;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    apply_wizard_style(ImGui::GetStyle(), scale);
    WizardLook look;
    look.scale = scale;
    look.fonts = load_wizard_fonts(scale, find_font_files());
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true) || !ImGui_ImplOpenGL3_Init("#version 130")) {
        ImGui::DestroyContext();
        glfwDestroyWindow(window);
        glfwTerminate();
        return 4;
    }

    GLuint logo = 0;
    std::uint32_t frame = 0;
    while (!glfwWindowShouldClose(window)) {
        // Screenshot runs draw frame after frame; otherwise wait for input (the timeout keeps the
        // text cursor blinking).
        if (screenshot) glfwPollEvents();
        else glfwWaitEventsTimeout(0.5);

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        if (screenshot) ++frame;
        if (!logo) {
            logo = make_logo_texture();
            look.logo = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(logo));
        }
        draw_wizard(wizard, actions, look);
        ImGui::Render();

        int fb_width = 0, fb_height = 0;
        glfwGetFramebufferSize(window, &fb_width, &fb_height);
        glViewport(0, 0, fb_width, fb_height);
        glClearColor(19 / 255.0f, 24 / 255.0f, 37 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        if (screenshot && frame == SCREENSHOT_FRAME) {
            write_screenshot(window, *options.screenshot_path);
            wizard.close_requested = true;
        }
        glfwSwapBuffers(window);
        if (wizard.close_requested) glfwSetWindowShouldClose(window, GLFW_TRUE);
    }

    if (logo) glDeleteTextures(1, &logo);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}

}  // namespace qm::setup
