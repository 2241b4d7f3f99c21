#pragma once
// The shared widgets every page draws with: texts in a style, space, buttons, cards, callouts,
// badges, dots, the spinner and the disk-list placeholder. They lay out and report clicks; what
// they show and whether they are enabled is decided by the caller's view logic.
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/palette.h"
#include "ui/fonts.h"

namespace qm {

// Vertical space in logical points, added below the last item.
void space(float points);

// A label in a face, size and colour. Wrapping labels break at the content region's right edge.
void label(std::string_view text, FontFace face, float points, Rgb rgb);
void wrapped_label(std::string_view text, FontFace face, float points, Rgb rgb);
// A label centred in the available width.
void centred_label(std::string_view text, FontFace face, float points, Rgb rgb);

// Shows a tooltip for the last item when it is hovered, even while it is disabled.
void item_tooltip(std::string_view text);
// The pointing-hand cursor while the last item is hovered.
void hand_cursor_on_hover();
// The keyboard focus ring around the last item when the keyboard moved the focus onto it; for
// controls drawn by hand over an invisible button, which ImGui does not outline itself.
void focus_ring();
// Escape was pressed in this frame: a dialog or confirmation closes as its Cancel would.
bool escape_pressed();

struct ButtonLook {
    ImU32 fill = 0, fill_hovered = 0, fill_pressed = 0, fill_disabled = 0;
    ImU32 stroke = 0, stroke_hovered = 0, stroke_pressed = 0;
    ImU32 text = 0, text_hovered = 0, text_disabled = 0;
    float font_points = 14.5f;
    float rounding = 7.0f;
    bool grow_when_hot = true;  // grows by 1 px while hovered or pressed
    float icon_room = 0.0f;     // logical points added on the left for an icon drawn over it
};

// The look of an ordinary button of the theme (idle, hovered, pressed); `text` overrides the
// label colour of every state.
ButtonLook plain_button_look(std::optional<Rgb> text = std::nullopt);

// A button of at least `min_size` logical points (0 for "as small as the label"). True on the
// frame it is clicked; a disabled button is never clicked.
bool styled_button(std::string_view label, const ButtonLook& look, ImVec2 min_size, bool enabled);

bool plain_button(std::string_view label, ImVec2 min_size = ImVec2(0, 0), bool enabled = true);
bool primary_button(std::string_view label, bool enabled);
bool danger_button(std::string_view label, bool enabled);

// Width in pixels that a button with this label and look takes, for right-aligned rows.
float button_width(std::string_view label, const ButtonLook& look, ImVec2 min_size);
float primary_button_width(std::string_view label);
float danger_button_width(std::string_view label);

// A framed block around the content drawn between begin and end, as wide as the available width.
// Its background is painted after the content is known, behind it.
struct FrameStyle {
    ImU32 fill = 0;
    ImU32 stroke = 0;
    float stroke_width = 1.0f;  // logical points
    float rounding = 0.0f;      // logical points
    ImVec2 padding{0, 0};       // logical points
    float min_height = 0.0f;    // logical points, padding included
};

class Frame {
public:
    explicit Frame(const FrameStyle& style, float width = -1.0f);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

private:
    FrameStyle style_;
    ImDrawListSplitter splitter_;
    ImVec2 start_;
    float width_ = 0;
    float saved_work_max_x_ = 0;
    float saved_content_max_x_ = 0;
    float indent_ = 0;
};

// Step card: a card with an optional numbered disc and a title; the content follows.
class StepCard {
public:
    StepCard(std::optional<int> number, bool done, std::string_view title);
    ~StepCard();
    StepCard(const StepCard&) = delete;
    StepCard& operator=(const StepCard&) = delete;

private:
    Frame frame_;
};

// Page header: title at 26 emphasised, subtitle at 14 dim, 10 px of space.
void page_header(std::string_view title, std::string_view subtitle);

// Opens the modal popup `id` once and begins it: centred over the window when it opens, its top
// kept there while its content grows or shrinks, `width` logical points wide plus the padding,
// filled with the page colour, without title bar. True while it is open; the caller then ends it
// with ImGui::EndPopup().
bool begin_centred_modal(const char* id, float width, ImVec2 padding);

// A coloured note: tinted fill, stroke and text in the colour.
void callout(Rgb rgb, std::string_view text);

// A disclosure row: an arrow pointing right (closed) or down (open) and the label in the accent
// colour; a click toggles `open`. Returns true on the frame it was toggled.
bool expander(std::string_view label, bool& open);

// A pill holding a short text in the colour; given a width narrower than the text needs, the
// text ends in an ellipsis so that the pill keeps to that width.
void badge(std::string_view text, Rgb rgb, float width = 0.0f);
// The width in pixels of the pill for this text.
float badge_width(std::string_view text);

// A filled dot of `radius` points centred in a square cell of `cell` points.
void dot(float radius, float cell, Rgb rgb);

// A turning arc in a square cell of `size` points.
void spinner(float size, Rgb rgb);

// A bullet row of the About page: a small dot, then a wrapping label.
void bullet_row(std::string_view text);

// Shown where a page needs disks and none are listed yet: a spinner with "Listing the connected
// disks..." or, after a failed first listing, the failure and its text.
void disk_list_placeholder(const std::optional<std::string>& listing_error);

inline constexpr const char* LISTING_TEXT = "Listing the connected disks...";
inline constexpr const char* LISTING_FAILED_TITLE = "Sorry, the disks could not be listed";

}  // namespace qm
