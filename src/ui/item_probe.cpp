#include "ui/item_probe.h"

#include <map>
#include <string>

namespace qm {
namespace {

struct Probe {
    bool on = false;
    std::map<std::string, ProbedRect, std::less<>> rects;
    std::string scope;  // "" or "a/b/" for the live scopes
};

Probe& probe() {
    static Probe p;
    return p;
}

}  // namespace

void enable_item_probe(bool on) { probe().on = on; }
bool item_probe_enabled() { return probe().on; }

void probe_last_item(std::string_view label) {
    if (!probe().on) return;
    probe().rects[probe().scope + std::string(label)] = ProbedRect{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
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

ProbeScope::ProbeScope(std::string_view scope) { probe().scope += std::string(scope) + "/"; }

ProbeScope::~ProbeScope() {
    std::string& s = probe().scope;
    const std::size_t cut = s.size() > 1 ? s.rfind('/', s.size() - 2) : std::string::npos;
    s.erase(cut == std::string::npos ? 0 : cut + 1);
}

std::string map_block_probe_label(std::uint32_t disk, std::optional<std::uint32_t> partition,
                                  std::uint64_t offset) {
    std::string label = "Disk " + std::to_string(disk);
    if (partition) return label + " partition " + std::to_string(*partition);
    return label + " unallocated at " + std::to_string(offset / 1048576) + " MB";
}

}  // namespace qm
