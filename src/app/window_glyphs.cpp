#include "app/window_glyphs.h"

#include <type_traits>
#include <variant>

#include "ui/fonts.h"
#include "ui/theme.h"

namespace qm {
namespace {

void add_inventory(std::vector<std::string_view>& texts, const Inventory& inventory) {
    for (const Disk& disk : inventory.disks) {
        for (const std::string* s : {&disk.friendly_name, &disk.model, &disk.serial, &disk.style,
                                     &disk.bus, &disk.health, &disk.status, &disk.location}) {
            texts.emplace_back(*s);
        }
        for (const Partition& p : disk.partitions) {
            for (const std::string* s : {&p.type_text, &p.file_system, &p.label, &p.volume_health}) {
                texts.emplace_back(*s);
            }
            for (const std::string& path : p.access_paths) texts.emplace_back(path);
        }
    }
    texts.emplace_back(inventory.system_drive);
}

// The open dialog's names and what the user typed into its fields.
void add_dialog(std::vector<std::string_view>& texts, const DialogRecord& dialog) {
    std::visit(
        [&](const auto& d) {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, EraseDiskDialog>) texts.emplace_back(d.disk_label);
            if constexpr (std::is_same_v<D, CreatePartitionDialog>) texts.emplace_back(d.label);
            if constexpr (std::is_same_v<D, FormatPartitionDialog>) {
                texts.emplace_back(d.partition_name);
                texts.emplace_back(d.label);
            }
            if constexpr (std::is_same_v<D, ResizePartitionDialog>) {
                texts.emplace_back(d.partition_name);
                if (d.error) texts.emplace_back(*d.error);
            }
            if constexpr (std::is_same_v<D, LabelLetterDialog>) {
                texts.emplace_back(d.label);
                for (const std::string& path : d.access_paths) texts.emplace_back(path);
            }
        },
        dialog);
}

}  // namespace

std::vector<std::string_view> window_texts(const AppState& state) {
    std::vector<std::string_view> texts;
    if (state.inventory) add_inventory(texts, *state.inventory);
    if (state.listing_error) texts.emplace_back(*state.listing_error);
    for (const ActivityEntry& entry : state.log.entries()) texts.emplace_back(entry.message);
    if (state.operation) {
        const OperationState& op = *state.operation;
        texts.emplace_back(op.title);
        texts.emplace_back(op.step_text);
        if (op.log_file) texts.emplace_back(*op.log_file);
        if (op.result) texts.emplace_back(op.result->message);
    }
    if (state.confirmation) {
        const Confirmation& c = *state.confirmation;
        texts.emplace_back(c.title);
        for (const std::string& line : c.body) texts.emplace_back(line);
        if (c.warning) texts.emplace_back(*c.warning);
        texts.emplace_back(c.typed);
        texts.emplace_back(c.script);  // shown on request; it quotes the labels it sets
    }
    if (state.dialog) add_dialog(texts, *state.dialog);
    texts.emplace_back(state.log_folder);
    return texts;
}

std::optional<GlyphSet> atlas_glyphs_due(const AppState& state) {
    GlyphPlan plan = plan_glyphs(window_texts(state), atlas_glyphs());
    if (!plan.rebuild) return std::nullopt;
    return std::move(plan.atlas);
}

void rebuild_atlas(GlyphSet glyphs) {
    set_atlas_glyphs(std::move(glyphs));
    load_fonts(ui_scale());
}

bool refresh_atlas_glyphs(const AppState& state) {
    std::optional<GlyphSet> due = atlas_glyphs_due(state);
    if (!due) return false;
    rebuild_atlas(std::move(*due));
    return true;
}

}  // namespace qm
