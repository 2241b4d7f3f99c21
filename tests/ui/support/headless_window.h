#pragma once
// The whole window driven headless: an ImGui context without a display or renderer, the pointer
// and the keyboard fed frame by frame through the window's own frame steps (begin_frame,
// draw_window, end_frame). Widgets are found by the labels they were probed under.
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/window_frame.h"
#include "ui/item_probe.h"
#include "ui/theme.h"

namespace qm::test {

class HeadlessDriver {
public:
    explicit HeadlessDriver(ImVec2 display = ImVec2(1240, 820)) {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = display;
        io.DeltaTime = 1.0f / 60.0f;
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;  // key events by ImGuiKey
        install_theme(1.0f);  // builds the font atlas
        enable_item_probe(true);
        clear_item_probe();
    }
    ~HeadlessDriver() {
        enable_item_probe(false);
        ImGui::DestroyContext();
    }
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // The state the frames run on; set before the first frame.
    AppState* state = nullptr;

    void frame() {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        begin_frame(*state);
        draw_window(*state);
        end_frame(*state);
        ImGui::Render();
    }

    // A fresh frame's probes: where every labelled widget is laid out now.
    void settle() {
        clear_item_probe();
        frame();
        clear_item_probe();
        frame();  // a new modal or page settles its size in its first frame
    }

    std::optional<ImVec2> find(std::string_view label) {
        settle();
        return probed_centre(label);
    }

    // Scrolls the page so that the widget is in view, then returns its centre.
    std::optional<ImVec2> locate(std::string_view label) {
        std::optional<ImVec2> at = find(label);
        if (!at) return at;
        const ImGuiIO& io = ImGui::GetIO();
        for (int i = 0; i < 40 && (at->y < 70 || at->y > io.DisplaySize.y - 64); ++i) {
            // The page scrolls under the wheel; move over the page area and turn it.
            ImGui::GetIO().MousePos = ImVec2(io.DisplaySize.x * 0.6f, io.DisplaySize.y * 0.5f);
            ImGui::GetIO().MouseWheel = at->y > io.DisplaySize.y - 64 ? -1.0f : 1.0f;
            frame();
            ImGui::GetIO().MouseWheel = 0;
            at = find(label);
            if (!at) return at;
        }
        return at;
    }

    void click_at(ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();  // a button reports its click on the release frame
        frame();  // and the window shows the result on the next
    }

    // Moves onto the widget last drawn with this label (scrolled into view), presses and releases
    // the left button. Fails the test when no such widget was drawn.
    void click(std::string_view label) {
        const std::optional<ImVec2> at = locate(label);
        ASSERT_TRUE(at) << "no widget labelled \"" << label << "\" was drawn";
        click_at(*at);
    }

    // Presses on the widget, moves the pointer by dx pixels in steps, releases.
    void drag(std::string_view label, float dx) {
        const std::optional<ImVec2> at = locate(label);
        ASSERT_TRUE(at) << "no widget labelled \"" << label << "\" was drawn";
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = *at;
        frame();
        io.MouseDown[0] = true;
        frame();
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            io.MousePos = ImVec2(at->x + dx * static_cast<float>(i) / steps, at->y);
            frame();
        }
        io.MouseDown[0] = false;
        frame();
        frame();
    }

    void type(const char* text) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame();
        frame();
    }

    // Presses and releases a key (Enter ends a text or number field's edit).
    void key(ImGuiKey key) {
        ImGui::GetIO().KeysDown[key] = true;
        frame();
        ImGui::GetIO().KeysDown[key] = false;
        frame();
        frame();
    }

    // Selects the whole text of a field (clicked first) and types over it.
    void replace_text(std::string_view label, const char* text) {
        click(label);
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = true;
        io.KeysDown[ImGuiKey_A] = true;
        frame();
        io.KeysDown[ImGuiKey_A] = false;
        io.KeyCtrl = false;
        frame();
        type(text);
    }

    bool shows(std::string_view label) { return find(label).has_value(); }
};

}  // namespace qm::test
