#include "bootable_scene.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "pages/make_bootable_view.h"
#include "ui/item_probe.h"
#include "ui/theme.h"

namespace qm::scene {
namespace {

// The page area's scrolling child of the main window.
ImGuiWindow* page_window() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (std::strstr(window->Name, "/##page_") != nullptr) return window;
    }
    return nullptr;
}

}  // namespace

BootableScene::BootableScene(const std::string& name) {
    // boot-lab: disk 1 GPT with an empty EFI partition, disk 3 GPT without EFI partition and
    // without room, disk 7 a boot manager without boot menu; bios-mbr: disk 0 the running system.
    if (name == "bootable-uefi") setup_ = Setup{1, 3, BootMode::Uefi, false};
    if (name == "bootable-bios") setup_ = Setup{0, 2, BootMode::Bios, false};
    if (name == "bootable-no-efi") setup_ = Setup{3, 1, BootMode::Automatic, false};
    if (name == "bootable-check") setup_ = Setup{7, 3, BootMode::Automatic, true};
    // The page as it opens, once the disks are listed: nothing chosen, nothing scrolled.
    if (name == "bootable-picker") setup_ = Setup{0, 0, BootMode::Automatic, false, true};
    if (setup_) enable_item_probe(true);
}

void BootableScene::stage(AppState& state) {
    if (!setup_) return;
    // Wherever the display's pointer rests, it hovers nothing in the picture.
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    if (setup_->as_opened) {
        scrolled_ = true;
        return;
    }
    if (!chosen_) {
        chosen_ = true;
        // As clicks choose them: with what the user sees of the disk and the partition.
        if (const Disk* chosen = state.inventory ? find_disk(*state.inventory, setup_->disk) : nullptr) {
            choose_disk(state.make_bootable, *chosen);
            if (const Partition* windows = find_partition(*chosen, setup_->partition)) {
                choose_windows_partition(state.make_bootable, *chosen, *windows);
            }
        }
        state.make_bootable.firmware = setup_->mode;
        if (setup_->boot_check) {
            state.services.start_operation(state.operation, state.log,
                                           boot_check_title(setup_->disk),
                                           boot_check_body(setup_->disk));
        }
    }
    // Bring the Windows-partition card to the top: its map's first block was probed last frame.
    const Disk* disk = state.inventory ? find_disk(*state.inventory, setup_->disk) : nullptr;
    ImGuiWindow* window = page_window();
    if (!disk || disk->partitions.empty() || !window) return;
    const Partition& first = disk->partitions.front();
    const auto block = probed_rect(map_block_probe_label(disk->number, first.number, first.offset));
    if (!block) return;
    const float target = window->Scroll.y + (block->min.y - window->Pos.y) - scaled(60);
    ImGui::SetScrollY(window, std::max(0.0f, target));
    scrolled_ = true;
}

bool BootableScene::hold(const AppState& state) const {
    if (!scrolled_) return true;
    // The boot check's verdict, and the listing that follows every operation.
    if (setup_ && setup_->boot_check) {
        return !(state.operation && state.operation->result) || state.listing.has_value();
    }
    return false;
}

}  // namespace qm::scene
