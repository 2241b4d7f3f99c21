#include "ui/disk_map.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/disk_map_layout.h"
#include "ui/item_probe.h"
#include "ui/text_fit.h"
#include "ui/theme.h"
#include "model/disk_text.h"
#include "ui/widgets.h"

namespace qm {
namespace {

void centred_text_in(ImDrawList* dl, const ImRect& rect, ImFont* f, ImU32 ink,
                     const std::string& text) {
    const ImVec2 size = f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, text.c_str());
    const ImVec2 at(rect.GetCenter().x - size.x * 0.5f, rect.GetCenter().y - size.y * 0.5f);
    dl->PushClipRect(rect.Min, rect.Max, true);
    dl->AddText(f, f->FontSize, ImVec2(std::floor(at.x), std::floor(at.y)), ink, text.c_str());
    dl->PopClipRect();
}

// A block's line shortened to its room, so a long label ends in an ellipsis on a whole character.
std::string fitted(ImFont* f, const std::string& text, float room) {
    return fit_text(text, room, [f](std::string_view s) {
        return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, s.data(), s.data() + s.size()).x;
    });
}

}  // namespace

std::optional<MapSegment> disk_map(const Disk& disk, float height, bool large,
                                   const MapSelection& selection,
                                   const PartitionPredicate& highlight) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, scaled(40));
    const float h = scaled(height);
    const ImRect bar(start, ImVec2(start.x + width, start.y + h));
    ImGui::PushID(static_cast<int>(disk.number));
    ImGui::Dummy(ImVec2(width, h));
    const ImVec2 after = ImGui::GetCursorScreenPos();

    const float inset = scaled(2);
    dl->AddRectFilled(ImVec2(bar.Min.x + inset, bar.Min.y + inset),
                      ImVec2(bar.Max.x - inset, bar.Max.y - inset), color(12, 15, 24), scaled(6));

    const std::vector<MapSegment> segments = disk_segments(disk);
    if (const auto text = map_placeholder_text(disk, segments)) {
        dl->AddRect(bar.Min, bar.Max, color(palette::Border), scaled(6), 0, scaled(1));
        centred_text_in(dl, bar, font(FontFace::Regular, 12.5f), color(palette::TextDim), *text);
        ImGui::PopID();
        return std::nullopt;
    }

    std::vector<std::uint64_t> sizes;
    sizes.reserve(segments.size());
    for (const MapSegment& s : segments) sizes.push_back(s.size);
    const float pad = scaled(MAP_BLOCK_GAP);
    const float gap = scaled(MAP_BLOCK_GAP);
    const std::vector<float> widths =
        map_block_widths(sizes, width - 2 * pad, scaled(large ? MAP_MIN_BLOCK_LARGE : MAP_MIN_BLOCK), gap);

    const bool labelled = height >= 30;
    ImFont* name_font = font(FontFace::Regular, 13);
    ImFont* detail_font = font(FontFace::Regular, 11.5f);
    std::optional<MapSegment> clicked;
    float x = bar.Min.x + pad;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const MapSegment& segment = segments[i];
        const ImRect block(ImVec2(x, bar.Min.y + pad), ImVec2(x + widths[i], bar.Max.y - pad));
        x += widths[i] + gap;
        const float rounding = scaled(5);
        bool dim = false;
        if (segment.is_unallocated()) {
            dl->AddRectFilled(block.Min, block.Max, color(UNALLOCATED_FILL), rounding);
            dl->AddRect(block.Min, block.Max, color(UNALLOCATED_OUTLINE), rounding, 0, scaled(1));
        } else {
            dim = highlight && !highlight(*segment.partition);
            const Rgb fill = block_color(*segment.partition);
            dl->AddRectFilled(block.Min, block.Max, dim ? color(dimmed(fill), 89) : color(fill),
                              rounding);
            const auto used = used_fraction(*segment.partition);
            if (labelled && used) {
                const float strip = scaled(4);
                dl->AddRectFilled(ImVec2(block.Min.x, block.Max.y - strip),
                                  ImVec2(block.Min.x + block.GetWidth() * *used, block.Max.y),
                                  color(175, 175, 175, 110), scaled(2));
            }
        }
        if (labelled && block.GetWidth() > scaled(40)) {
            const Rgb ink = dim ? palette::TextDim : WHITE;
            const float room = block.GetWidth() - scaled(6);
            dl->PushClipRect(block.Min, block.Max, true);
            dl->AddText(name_font, name_font->FontSize,
                        ImVec2(block.Min.x + scaled(3), block.Min.y + scaled(6)), color(ink),
                        fitted(name_font, block_name(segment, is_initialized(disk)), room).c_str());
            dl->AddText(detail_font, detail_font->FontSize,
                        ImVec2(block.Min.x + scaled(3), block.Min.y + scaled(23)),
                        scaled_color(ink, 0.85f, 217),
                        fitted(detail_font, block_detail(segment), room).c_str());
            dl->PopClipRect();
        }
        if (large) {
            ImGui::SetCursorScreenPos(block.Min);
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::InvisibleButton("##block", block.GetSize())) clicked = segment;
            ImGui::PopID();
            probe_last_item(map_block_probe_label(
                disk.number,
                segment.is_unallocated() ? std::nullopt
                                         : std::optional<std::uint32_t>(segment.partition->number),
                segment.offset));
            focus_ring();
            if (ImGui::IsItemHovered()) {
                dl->AddRect(block.Min, block.Max, color(208, 208, 208, 160), rounding, 0,
                            scaled(1.5f));
                ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
                ImGui::SetTooltip("%s", block_tooltip(segment, is_initialized(disk)).c_str());
            }
        }
        if (!selection.is_none() && selection_of(segment) == selection) {
            const float one = scaled(1);
            dl->AddRect(ImVec2(block.Min.x + one, block.Min.y + one),
                        ImVec2(block.Max.x - one, block.Max.y - one), color(WHITE), scaled(6), 0,
                        scaled(2.5f));
        }
    }
    if (large) ImGui::SetCursorScreenPos(after);
    ImGui::PopID();
    return clicked;
}

void disk_header_line(const Disk& disk, bool selected) {
    // The header and its badges keep to the room left of the tile's edge: a long name wraps (at
    // the tile's wrap position), and badges that do not fit beside it go on lines under it.
    const float room = ImGui::GetContentRegionAvail().x;
    ImFont* header_font = font(FontFace::Bold, 15.5f);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    label(disk_header_text(disk), FontFace::Bold, 15.5f, palette::TextMain);
    const ImVec2 header = ImGui::GetItemRectSize();
    float bottom = origin.y + header.y;

    const std::vector<Badge> badges = disk_badges(disk, selected);
    std::vector<float> widths;
    for (const Badge& b : badges) widths.push_back(badge_width(b.text));
    const std::vector<BadgePlace> places =
        place_badges(header.x, widths, room, ImGui::GetStyle().ItemSpacing.x);
    ImFont* small = font(FontFace::Regular, SMALL_SIZE);
    const float pill_h = small->FontSize + scaled(2);
    const float line_gap = scaled(4);
    for (std::size_t i = 0; i < badges.size(); ++i) {
        const BadgePlace& place = places[i];
        // On the header's line the pill is centred on its first line of text (a long name wraps);
        // lines of their own follow under the whole header.
        const float top = place.line == 0
                              ? origin.y + std::max(0.0f, (header_font->FontSize - pill_h) * 0.5f)
                              : origin.y + header.y + line_gap +
                                    static_cast<float>(place.line - 1) * (pill_h + line_gap);
        ImGui::SetCursorScreenPos(ImVec2(origin.x + place.x, top));
        badge(badges[i].text, badges[i].color, place.width);
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    ImGui::Dummy(ImVec2(0.0f, 0.0f));
}

void disk_details_line_widget(const Disk& disk) {
    wrapped_label(disk_details_line(disk), FontFace::Regular, 13, palette::TextDim);
}

bool disk_tile(const Disk& disk, bool selected, const std::optional<std::string>& reason,
               float width) {
    FrameStyle style;
    style.rounding = 12;
    style.padding = ImVec2(10, 10);
    if (selected) {
        style.fill = color(30, 46, 78);
        style.stroke = color(palette::Accent);
        style.stroke_width = 2;
    } else {
        style.fill = color(32, 41, 62);
        style.stroke = color(palette::Border);
    }
    ImGui::PushID(static_cast<int>(disk.number));
    {
        Frame frame(style, width);
        const Rgb glyph = reason ? palette::TextDim : (selected ? palette::Accent : palette::TextMain);
        const ImVec2 cell_at = ImGui::GetCursorScreenPos();
        const ImVec2 cell = scaled(40, 34);
        ImGui::Dummy(cell);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImVec2 body_min(cell_at.x + cell.x * 0.06f, cell_at.y + cell.y * 0.22f);
        const ImVec2 body_max(cell_at.x + cell.x * 0.94f, cell_at.y + cell.y * 0.78f);
        dl->AddRectFilled(body_min, body_max, scaled_color(glyph, 0.25f, 64), scaled(4));
        dl->AddRect(body_min, body_max, color(glyph), scaled(4), 0, scaled(1.6f));
        dl->AddCircleFilled(ImVec2(body_max.x - cell.x * 0.16f, (body_min.y + body_max.y) * 0.5f),
                            scaled(2), color(glyph), 12);
        ImGui::SameLine();
        const float text_w = std::max(ImGui::GetContentRegionAvail().x - scaled(90), scaled(120));
        ImGui::BeginGroup();
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + text_w);
        disk_header_line(disk, selected);
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() - scaled(4));
        disk_details_line_widget(disk);
        ImGui::PopTextWrapPos();
        ImGui::EndGroup();
        space(4);
        disk_map(disk, TILE_MAP_HEIGHT, false, MapSelection::none());
        if (reason) wrapped_label(*reason, FontFace::Regular, 12.5f, palette::WarningAmber);
    }
    bool clicked = false;
    if (!reason) {
        const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        const ImVec2 after = ImGui::GetCursorScreenPos();
        ImGui::SetCursorScreenPos(rect.Min);
        clicked = ImGui::InvisibleButton("##tile", rect.GetSize());
        probe_last_item(disk_header_text(disk));
        focus_ring();
        hand_cursor_on_hover();
        ImGui::SetCursorScreenPos(after);
    }
    ImGui::PopID();
    return clicked;
}

bool disk_picker(const std::vector<Disk>& disks, std::optional<std::uint32_t>& selected,
                 const DiskRule& rule) {
    if (disks.empty()) {
        label(NO_DISKS_TEXT, FontFace::Regular, BODY_SIZE, palette::TextDim);
        return false;
    }
    const float avail = ImGui::GetContentRegionAvail().x;
    const int columns = picker_columns(avail / ui_scale(), disks.size());
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float tile_w = columns == 1 ? avail : (avail - spacing) * 0.5f;
    bool changed = false;
    // Rows are placed by hand: a tile is made of many items, so ImGui's line height after the
    // second tile of a row would be the second tile's alone, and the next row could overlap a
    // taller first tile.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGuiStorage* storage = ImGui::GetStateStorage();
    float last_height = scaled(110);
    float row_top = origin.y;
    float row_bottom = origin.y;
    for (std::size_t i = 0; i < disks.size(); ++i) {
        const Disk& disk = disks[i];
        const std::size_t column = columns == 2 ? i % 2 : 0;
        if (column == 0 && i > 0) row_top = row_bottom + ImGui::GetStyle().ItemSpacing.y;
        ImGui::SetCursorScreenPos(
            ImVec2(origin.x + static_cast<float>(column) * (tile_w + spacing), row_top));
        // A tile out of sight keeps its place at the height it had when last drawn, without its
        // shapes: a machine with hundreds of disks would otherwise overflow the window's vertex
        // buffer (16-bit indices where the renderer cannot offset vertices) and slow every frame.
        ImGui::PushID(static_cast<int>(disk.number));
        const ImGuiID height_key = ImGui::GetID("##tile_height");
        ImGui::PopID();
        // A tile never drawn yet is out of sight only when it starts below the visible part; it
        // then stands in at the height of the last tile drawn until it scrolls into view.
        const float known_height = storage->GetFloat(height_key, 0.0f);
        const bool out_of_sight =
            known_height > 0.0f
                ? !ImGui::IsRectVisible(ImVec2(tile_w, known_height))
                : ImGui::GetCursorScreenPos().y > ImGui::GetWindowDrawList()->GetClipRectMax().y;
        const std::optional<std::string> reason = rule ? rule(disk) : std::nullopt;
        if (out_of_sight) {
            ImGui::Dummy(ImVec2(tile_w, known_height > 0.0f ? known_height : last_height));
            if (!reason) probe_last_item(disk_header_text(disk));  // as the tile's button would
        } else {
            const float top = ImGui::GetCursorScreenPos().y;
            const bool is_selected = selected && *selected == disk.number;
            if (disk_tile(disk, is_selected, reason, tile_w) && !reason && !is_selected) {
                selected = disk.number;
                changed = true;
            }
            last_height = ImGui::GetItemRectMax().y - top;
            storage->SetFloat(height_key, last_height);
        }
        row_bottom = std::max(row_bottom, ImGui::GetItemRectMax().y);
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, row_bottom));
    ImGui::Dummy(ImVec2(0, 0));
    return changed;
}

void map_legend() {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    bool first = true;
    for (const LegendEntry& entry : LEGEND) {
        if (!first) ImGui::SameLine(0, scaled(6) + ImGui::GetStyle().ItemSpacing.x);
        first = false;
        ImFont* f = font(FontFace::Regular, SMALL_SIZE);
        const float line_h = f->FontSize;
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float side = scaled(12);
        ImGui::Dummy(ImVec2(side, line_h));
        const float top = at.y + (line_h - side) * 0.5f;
        dl->AddRectFilled(ImVec2(at.x, top), ImVec2(at.x + side, top + side), color(entry.color),
                          scaled(3));
        ImGui::SameLine(0, scaled(6));
        label(entry.label, FontFace::Regular, SMALL_SIZE, palette::TextDim);
    }
}

}  // namespace qm
