#pragma once
// The pieces every Manage-disks dialog is laid out with: its title, the two-column form grid,
// drop-downs over the fixed tables and the free letters, check boxes that tests can find, the
// action row. Layout only.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

namespace qm {

// Content width of every dialog, in logical points.
inline constexpr float DIALOG_WIDTH = 560;

// The dialog's title at 19, emphasised.
void dialog_title(std::string_view text);
// A line at 12.5 in TextDim.
void dim_note(std::string_view text);

// Two columns, 14 px apart; rows `row_gap` apart. Each row: next_row(), the left cell, next_cell(),
// the right cell.
class FormGrid {
public:
    explicit FormGrid(const char* id, float row_gap = 8);
    ~FormGrid();
    FormGrid(const FormGrid&) = delete;
    FormGrid& operator=(const FormGrid&) = delete;
    void next_row();
    void next_cell();

private:
    bool open_ = false;
};

// A label in the body style, vertically in line with the widgets of its row.
void grid_label(std::string_view text);

// A check box probed under its label; a disabled one cannot change.
bool check_box(const char* label, bool& value, bool enabled = true);

// A drop-down over texts; `index` is the chosen entry. Probed under `id`; each entry is probed as
// "{id}/{text}" while the list is open.
bool text_combo(const char* id, const std::vector<std::string>& items, std::size_t& index,
                bool enabled, float width = 220);
template <class T, std::size_t N, class Text>
std::vector<std::string> table_texts(const std::array<T, N>& table, Text text) {
    std::vector<std::string> out;
    for (const T& entry : table) out.emplace_back(text(entry));
    return out;
}

// The drive-letter drop-down: the closed text, then the free letters as "E:".
bool letter_combo(const char* id, const std::string& closed_text, const std::vector<char>& free,
                  char& letter, bool enabled);

// A single-line text field `width` points wide, probed under `id`.
bool text_field(const char* id, std::string& text, float width, bool enabled = true);

enum class ActionChoice { None, Action, Cancel };
// 10 px space, then the action button (danger or primary) and "Cancel".
ActionChoice action_row(std::string_view action_label, bool danger, bool enabled);

}  // namespace qm
