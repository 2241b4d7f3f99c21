#include "ui/item_probe.h"

#include <map>
#include <string>

namespace qm {
namespace {

struct Probe {
    bool on = false;
    std::map<std::string, ProbedRect, std::less<>> rects;
};

Probe& probe() {
    static Probe p;
    return p;
}

}  // namespace

void enable_item_probe(bool on) { probe().on = on; }

void probe_last_item(std::string_view label) {
    if (!probe().on) return;
    probe().rects[std::string(label)] = ProbedRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
}

std::optional<ProbedRect> probed_rect(std::string_view label) {
    const auto it = probe().rects.find(label);
    if (it == probe().rects.end()) return std::nullopt;
    return it->second;
}

std::optional<ImVec2> probed_centre(std::string_view label) {
    const std::optional<ProbedRect> r = probed_rect(label);
    if (!r) return std::nullopt;
    return ImVec2((r->min.x + r->max.x) * 0.5f, (r->min.y + r->max.y) * 0.5f);
}

void clear_item_probe() { probe().rects.clear(); }

}  // namespace qm
