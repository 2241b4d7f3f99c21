#include "app/picture_hash.h"

#include <imgui_internal.h>

#include <functional>
#include <string_view>

namespace qm {
namespace {

template <typename T>
std::uint64_t bytes_hash(const T* data, int count) {
    if (count <= 0) return 0;
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(data),
                                                          sizeof(T) * static_cast<std::size_t>(count)));
}

void mix(std::uint64_t& seed, std::uint64_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace

std::uint64_t picture_hash(const ImDrawData& draw_data) {
    std::uint64_t seed = static_cast<std::uint64_t>(draw_data.CmdListsCount);
    mix(seed, bytes_hash(&draw_data.DisplaySize, 1));
    for (int l = 0; l < draw_data.CmdListsCount; ++l) {
        const ImDrawList& list = *draw_data.CmdLists[l];
        // Vertices carry positions, texture coordinates and colours: a hover's new fill, a moved
        // popup and a changed text all show here.
        mix(seed, bytes_hash(list.VtxBuffer.Data, list.VtxBuffer.Size));
        mix(seed, bytes_hash(list.IdxBuffer.Data, list.IdxBuffer.Size));
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            mix(seed, bytes_hash(&cmd.ClipRect, 1));
            mix(seed, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cmd.TextureId)));
            mix(seed, (static_cast<std::uint64_t>(cmd.ElemCount) << 32) ^ cmd.IdxOffset ^
                          (static_cast<std::uint64_t>(cmd.VtxOffset) << 16));
        }
    }
    return seed;
}

bool picture_incomplete() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    for (const ImGuiWindow* window : g.Windows) {
        if (!window->Active) continue;
        if (window->HiddenFramesCanSkipItems > 0 || window->HiddenFramesCannotSkipItems > 0 ||
            window->HiddenFramesForRenderOnly > 0 || window->Appearing) {
            return true;
        }
    }
    return false;
}

}  // namespace qm
