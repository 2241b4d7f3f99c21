#include "ui/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/item_probe.h"
#include "ui/text_fit.h"
#include "ui/theme.h"

namespace qm {
namespace {

const char* begin_of(std::string_view text) { return text.data(); }
const char* end_of(std::string_view text) { return text.data() + text.size(); }

ImVec2 text_size(ImFont* f, float pixels, std::string_view text) {
    return f->CalcTextSizeA(pixels, FLT_MAX, 0.0f, begin_of(text), end_of(text));
}

}  // namespace

void space(float points) {
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + scaled(points));
}

void label(std::string_view text, FontFace face, float points, Rgb rgb) {
    FontScope scope(face, points);
    ImGui::PushStyleColor(ImGuiCol_Text, color(rgb));
    ImGui::TextUnformatted(begin_of(text), end_of(text));
    ImGui::PopStyleColor();
}

void wrapped_label(std::string_view text, FontFace face, float points, Rgb rgb) {
    FontScope scope(face, points);
    ImGui::PushStyleColor(ImGuiCol_Text, color(rgb));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(begin_of(text), end_of(text));
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

void centred_label(std::string_view text, FontFace face, float points, Rgb rgb) {
    FontScope scope(face, points);
    const float width = ImGui::CalcTextSize(begin_of(text), end_of(text)).x;
    const float avail = ImGui::GetContentRegionAvail().x;
    if (width > avail) {  // too long for one line: wrap it instead of running off the page
        wrapped_label(text, face, points, rgb);
        return;
    }
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - width) * 0.5f);
    ImGui::PushStyleColor(ImGuiCol_Text, color(rgb));
    ImGui::TextUnformatted(begin_of(text), end_of(text));
    ImGui::PopStyleColor();
}

void item_tooltip(std::string_view text) {
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(scaled(360));
    ImGui::TextUnformatted(begin_of(text), end_of(text));
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

void hand_cursor_on_hover() {
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

ButtonLook plain_button_look(std::optional<Rgb> text) {
    ButtonLook look;
    look.fill = color(32, 41, 62);
    look.fill_hovered = color(42, 54, 82);
    look.fill_pressed = color(34, 66, 122);
    look.fill_disabled = color(32, 41, 62, 140);
    look.stroke = color(palette::Border);
    look.stroke_hovered = color(palette::Accent);
    look.stroke_pressed = color(WHITE);
    look.text = color(text.value_or(palette::TextMain));
    look.text_hovered = text ? color(*text) : color(WHITE);
    look.text_disabled = color(text.value_or(palette::TextMain), 110);
    look.font_points = BUTTON_SIZE;
    look.rounding = 7.0f;
    return look;
}

namespace {

ButtonLook filled_look(Rgb fill, Rgb disabled, float points, float rounding) {
    ButtonLook look;
    look.fill = color(fill);
    look.fill_hovered = scaled_color(fill, 1.12f, 255);
    look.fill_pressed = scaled_color(fill, 0.85f, 255);
    look.fill_disabled = color(disabled);
    look.stroke = 0;
    look.stroke_hovered = color(WHITE, 90);
    look.stroke_pressed = color(WHITE);
    look.text = color(WHITE);
    look.text_hovered = color(WHITE);
    look.text_disabled = color(WHITE, 120);
    look.font_points = points;
    look.rounding = rounding;
    look.grow_when_hot = false;
    return look;
}

ButtonLook primary_look() { return filled_look(palette::Accent, {48, 58, 82}, 15.5f, 9.0f); }
ButtonLook danger_look() { return filled_look(palette::DangerRed, {70, 50, 58}, 15.0f, 9.0f); }
const ImVec2 PRIMARY_MIN{190, 40};
const ImVec2 DANGER_MIN{150, 36};

}  // namespace

float button_width(std::string_view label, const ButtonLook& look, ImVec2 min_size) {
    ImFont* f = font(FontFace::Regular, look.font_points);
    const ImVec2 text = text_size(f, f->FontSize, label);
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    return std::max(scaled(min_size.x), text.x + padding.x * 2 + scaled(look.icon_room));
}

float primary_button_width(std::string_view label) {
    return button_width(label, primary_look(), PRIMARY_MIN);
}
float danger_button_width(std::string_view label) {
    return button_width(label, danger_look(), DANGER_MIN);
}

void focus_ring() {
    ImGui::RenderNavHighlight(ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()),
                              ImGui::GetItemID());
}

bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

bool styled_button(std::string_view label, const ButtonLook& look, ImVec2 min_size, bool enabled) {
    ImFont* f = font(FontFace::Regular, look.font_points);
    const ImVec2 text = text_size(f, f->FontSize, label);
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    const float room = scaled(look.icon_room);
    const ImVec2 size(std::max(scaled(min_size.x), text.x + padding.x * 2 + room),
                      std::max(scaled(min_size.y), text.y + padding.y * 2));

    ImGui::PushID(begin_of(label), end_of(label));
    if (!enabled) ImGui::BeginDisabled();
    const bool clicked = ImGui::InvisibleButton("##button", size);
    if (!enabled) ImGui::EndDisabled();
    ImGui::PopID();
    probe_last_item(label);
    focus_ring();

    const bool hovered = enabled && ImGui::IsItemHovered();
    const bool pressed = enabled && ImGui::IsItemActive();
    ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (look.grow_when_hot && (hovered || pressed)) rect.Expand(scaled(1));
    ImU32 fill = look.fill, stroke = look.stroke, ink = look.text;
    if (!enabled) {
        fill = look.fill_disabled;
        ink = look.text_disabled;
    } else if (pressed) {
        fill = look.fill_pressed;
        stroke = look.stroke_pressed;
        ink = look.text_hovered;
    } else if (hovered) {
        fill = look.fill_hovered;
        stroke = look.stroke_hovered;
        ink = look.text_hovered;
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const float rounding = scaled(look.rounding);
    dl->AddRectFilled(rect.Min, rect.Max, fill, rounding);
    if (stroke != 0) dl->AddRect(rect.Min, rect.Max, stroke, rounding, 0, scaled(1));
    const ImVec2 at(std::floor(rect.GetCenter().x + room * 0.5f - text.x * 0.5f),
                    std::floor(rect.GetCenter().y - text.y * 0.5f));
    dl->AddText(f, f->FontSize, at, ink, begin_of(label), end_of(label));
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return clicked && enabled;
}

bool plain_button(std::string_view label, ImVec2 min_size, bool enabled) {
    return styled_button(label, plain_button_look(), min_size, enabled);
}

bool primary_button(std::string_view label, bool enabled) {
    return styled_button(label, primary_look(), PRIMARY_MIN, enabled);
}

bool danger_button(std::string_view label, bool enabled) {
    return styled_button(label, danger_look(), DANGER_MIN, enabled);
}

Frame::Frame(const FrameStyle& style, float width) : style_(style) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    start_ = ImGui::GetCursorScreenPos();
    width_ = width > 0 ? width : ImGui::GetContentRegionAvail().x;
    splitter_.Split(window->DrawList, 2);
    splitter_.SetCurrentChannel(window->DrawList, 1);

    // The content is laid out inside the padding: indent the left edge and pull in the right one,
    // so that wrapping text and full-width widgets stay inside the frame.
    const ImVec2 padding = scaled(style_.padding.x, style_.padding.y);
    indent_ = start_.x + padding.x - (window->Pos.x + window->DC.Indent.x +
                                      window->DC.ColumnsOffset.x);
    saved_work_max_x_ = window->WorkRect.Max.x;
    saved_content_max_x_ = window->ContentRegionRect.Max.x;
    const float right = start_.x + width_ - padding.x;
    window->WorkRect.Max.x = right;
    window->ContentRegionRect.Max.x = right;
    ImGui::Indent(indent_);
    ImGui::SetCursorScreenPos(ImVec2(start_.x + padding.x, start_.y + padding.y));
    ImGui::BeginGroup();
}

Frame::~Frame() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImGui::EndGroup();
    const float content_bottom = ImGui::GetItemRectMax().y;
    ImGui::Unindent(indent_);
    window->WorkRect.Max.x = saved_work_max_x_;
    window->ContentRegionRect.Max.x = saved_content_max_x_;

    const ImVec2 padding = scaled(style_.padding.x, style_.padding.y);
    const float height = std::max(content_bottom + padding.y - start_.y, scaled(style_.min_height));
    const ImVec2 max(start_.x + width_, start_.y + height);
    splitter_.SetCurrentChannel(window->DrawList, 0);
    const float rounding = scaled(style_.rounding);
    if (style_.fill != 0) window->DrawList->AddRectFilled(start_, max, style_.fill, rounding);
    if (style_.stroke != 0 && style_.stroke_width > 0) {
        const float w = scaled(style_.stroke_width);
        const ImVec2 inset(w * 0.5f, w * 0.5f);
        window->DrawList->AddRect(start_ + inset, max - inset, style_.stroke, rounding, 0, w);
    }
    splitter_.Merge(window->DrawList);

    ImGui::SetCursorScreenPos(start_);
    ImGui::Dummy(ImVec2(width_, height));
}

namespace {

FrameStyle step_card_style() {
    FrameStyle style;
    style.fill = color(palette::CardFill);
    style.stroke = color(palette::Border);
    style.rounding = 12;
    style.padding = ImVec2(16, 16);
    return style;
}

void check_mark(ImDrawList* dl, ImVec2 centre, float size, ImU32 ink) {
    const ImVec2 a(centre.x - size * 0.45f, centre.y + size * 0.02f);
    const ImVec2 b(centre.x - size * 0.12f, centre.y + size * 0.32f);
    const ImVec2 c(centre.x + size * 0.45f, centre.y - size * 0.32f);
    dl->AddLine(a, b, ink, scaled(2.2f));
    dl->AddLine(b, c, ink, scaled(2.2f));
}

}  // namespace

StepCard::StepCard(std::optional<int> number, bool done, std::string_view title)
    : frame_(step_card_style()) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImFont* title_font = font(FontFace::Bold, 16.5f);
    const float disc = scaled(26);
    if (number) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::Dummy(ImVec2(disc, disc));
        const ImVec2 centre(at.x + disc * 0.5f, at.y + disc * 0.5f);
        dl->AddCircleFilled(centre, scaled(13),
                            color(done ? palette::SuccessGreen : palette::Accent), 32);
        if (done) {
            // The heavy check mark when the face has it, else the same mark drawn as strokes.
            ImFont* mark_font = font(FontFace::Regular, 13.5f);
            if (font_has_glyph(mark_font, 0x2714)) {
                const char* mark = "\xE2\x9C\x94";
                const ImVec2 size = mark_font->CalcTextSizeA(mark_font->FontSize, FLT_MAX, 0, mark);
                dl->AddText(mark_font, mark_font->FontSize, centre - size * 0.5f, color(WHITE), mark);
            } else {
                check_mark(dl, centre, scaled(12), color(WHITE));
            }
        } else {
            ImFont* digits = font(FontFace::Bold, 13.5f);
            const std::string text = std::to_string(*number);
            const ImVec2 size = digits->CalcTextSizeA(digits->FontSize, FLT_MAX, 0, text.c_str());
            dl->AddText(digits, digits->FontSize, centre - size * 0.5f, color(WHITE), text.c_str());
        }
        ImGui::SameLine();
        // Centre the title on the disc.
        const float title_height = title_font->FontSize;
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x,
                                         at.y + (disc - title_height) * 0.5f));
    }
    {
        FontScope scope(FontFace::Bold, 16.5f);
        ImGui::PushStyleColor(ImGuiCol_Text, color(palette::TextMain));
        ImGui::TextUnformatted(begin_of(title), end_of(title));
        ImGui::PopStyleColor();
    }
    // 6 px between the header row and the content.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + scaled(6));
}

StepCard::~StepCard() = default;

void page_header(std::string_view title, std::string_view subtitle) {
    label(title, FontFace::Bold, 26, palette::TextMain);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - scaled(4));
    wrapped_label(subtitle, FontFace::Regular, 14, palette::TextDim);
    space(10);
}

void callout(Rgb rgb, std::string_view text) {
    FrameStyle style;
    style.fill = scaled_color(rgb, 0.14f, 36);
    style.stroke = scaled_color(rgb, 0.6f, 153);
    style.rounding = 10;
    style.padding = ImVec2(14, 10);
    Frame frame(style);
    wrapped_label(text, FontFace::Regular, BODY_SIZE, rgb);
}

bool expander(std::string_view label, bool& open) {
    ImFont* f = font(FontFace::Regular, BODY_SIZE);
    const ImVec2 text = text_size(f, f->FontSize, label);
    const float arrow = f->FontSize;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushID(begin_of(label), end_of(label));
    const bool clicked = ImGui::InvisibleButton("##expander", ImVec2(arrow + scaled(4) + text.x, text.y));
    ImGui::PopID();
    probe_last_item(label);
    focus_ring();
    hand_cursor_on_hover();
    if (clicked) open = !open;
    const Rgb ink = ImGui::IsItemHovered() ? palette::TextMain : palette::Accent;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    ImGui::RenderArrow(dl, ImVec2(at.x, at.y + (text.y - arrow) * 0.5f + arrow * 0.1f), color(ink),
                       open ? ImGuiDir_Down : ImGuiDir_Right, 0.8f);
    dl->AddText(f, f->FontSize, ImVec2(at.x + arrow + scaled(4), at.y), color(ink), begin_of(label),
                end_of(label));
    return clicked;
}

namespace {

ImVec2 badge_padding() { return scaled(7, 1); }

}  // namespace

float badge_width(std::string_view text) {
    ImFont* f = font(FontFace::Regular, SMALL_SIZE);
    return text_size(f, f->FontSize, text).x + badge_padding().x * 2;
}

void badge(std::string_view text, Rgb rgb, float width) {
    ImFont* f = font(FontFace::Regular, SMALL_SIZE);
    const ImVec2 padding = badge_padding();
    std::string shown(text);
    if (width > 0.0f && width < badge_width(text)) {
        shown = fit_text(text, width - padding.x * 2, [f](std::string_view s) {
            return text_size(f, f->FontSize, s).x;
        });
    }
    const ImVec2 size = text_size(f, f->FontSize, shown);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 box(size.x + padding.x * 2, size.y + padding.y * 2);
    ImGui::Dummy(box);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 max = at + box;
    dl->AddRectFilled(at, max, scaled_color(rgb, 0.18f, 46), scaled(9));
    dl->AddRect(at, max, scaled_color(rgb, 0.7f, 179), scaled(9), 0, scaled(1));
    dl->AddText(f, f->FontSize, at + padding, color(rgb), begin_of(shown), end_of(shown));
}

void dot(float radius, float cell, Rgb rgb) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float side = scaled(cell);
    ImGui::Dummy(ImVec2(side, side));
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + side * 0.5f, at.y + side * 0.5f),
                                                scaled(radius), color(rgb), 24);
}

void spinner(float size, Rgb rgb) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float side = scaled(size);
    ImGui::Dummy(ImVec2(side, side));
    const ImVec2 centre(at.x + side * 0.5f, at.y + side * 0.5f);
    const float radius = side * 0.5f - scaled(1.5f);
    const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PathArcTo(centre, radius, start, start + IM_PI * 1.4f, 24);
    dl->PathStroke(color(rgb), 0, scaled(2));
}

void bullet_row(std::string_view text) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(scaled(10, 18));
    ImGui::GetWindowDrawList()->AddCircleFilled(
        ImVec2(at.x + scaled(5), at.y + scaled(9)), scaled(3.5f), color(38, 196, 172), 16);
    ImGui::SameLine();
    wrapped_label(text, FontFace::Regular, BODY_SIZE, palette::TextMain);
}

void disk_list_placeholder(const std::optional<std::string>& listing_error) {
    space(30);
    if (!listing_error) {
        ImFont* f = font(FontFace::Regular, BODY_SIZE);
        const float text_w = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, LISTING_TEXT).x;
        const float spin = scaled(18);
        const float total = spin + ImGui::GetStyle().ItemSpacing.x + text_w;
        const float avail = ImGui::GetContentRegionAvail().x;
        if (total < avail) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - total) * 0.5f);
        spinner(18, palette::TextDim);
        ImGui::SameLine();
        label(LISTING_TEXT, FontFace::Regular, BODY_SIZE, palette::TextDim);
        return;
    }
    centred_label(LISTING_FAILED_TITLE, FontFace::Bold, 18, palette::TextMain);
    centred_label(*listing_error, FontFace::Regular, BODY_SIZE, palette::DangerRed);
}

bool begin_centred_modal(const char* id, float width, ImVec2 padding) {
    // The modal is centred when it opens; after that its top stays where it was, so that a line
    // appearing or going inside it (a validation message) moves only what is under that line,
    // not the title and the buttons with it. It moves up only as far as it must to stay inside
    // the window.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID top_key = ImGui::GetID((std::string(id) + "##top").c_str());
    if (!ImGui::IsPopupOpen(id)) {
        ImGui::OpenPopup(id);
        storage->SetFloat(top_key, -1.0f);
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float top = storage->GetFloat(top_key, -1.0f);
    if (top < 0.0f) {
        ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    } else {
        ImGui::SetNextWindowPos(ImVec2(viewport->GetCenter().x, top), ImGuiCond_Always,
                                ImVec2(0.5f, 0.0f));
    }
    ImGui::SetNextWindowSize(ImVec2(scaled(width + 2 * padding.x), 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, scaled(padding.x, padding.y));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, color(palette::PageFill));
    const bool open = ImGui::BeginPopupModal(id, nullptr,
                                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                 ImGuiWindowFlags_NoResize |
                                                 ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (open) {
        const ImGuiWindow* window = ImGui::GetCurrentWindow();
        // A new modal measures itself in a hidden first frame; its place counts once it shows.
        if (top < 0.0f && window->HiddenFramesCannotSkipItems == 0 && !window->Appearing) {
            storage->SetFloat(top_key, window->Pos.y);
        } else if (top >= 0.0f) {
            const float bottom_room = viewport->Pos.y + viewport->Size.y - window->Size.y;
            const float kept = std::max(viewport->Pos.y, std::min(top, bottom_room));
            if (kept != top) storage->SetFloat(top_key, kept);
        }
    }
    return open;
}

}  // namespace qm
