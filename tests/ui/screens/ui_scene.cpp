// Opens the real window against the machine in the environment (the simulated one in tests) and
// sets up a scene before its screenshot is taken:
//   ui_scene confirm  --screenshot <file>   the disk-copy confirmation over the window
//   ui_scene running  --screenshot <file>   a job running: status bar with step, progress, Cancel
//   ui_scene finished --screenshot <file>   a job that ended: result, Dismiss, Show details, log file
//   ui_scene disks    --screenshot <file>   disk picker, maps and legend over the page area
//   ui_scene about-check --page about --screenshot <file>   "Check this PC" with a result that
//                                            lacks a tool and a parameter
//   ui_scene badge-tiles --screenshot <file>  a tile with every badge, at several widths
//   ui_scene copy       [--source N] [--target N]   the Copy-a-disk page once the disks are listed
//   ui_scene copy-end   [--source N] [--target N]   the same scrolled to its end
//   ui_scene copy-plan  --source N --target N       the same scrolled down to its plan and Start
//   ui_scene copy-error --source N --target N       the plan with its third row set smaller than
//                                                   its files, so that the plan shows an error
//   ui_scene copy-note  --source N --target N       the plan saying that a size set was undone
//   ui_scene copy-update         disk 3 holding a copy of disk 0: the update offered (update_scene.h)
//   ui_scene copy-update-refused the same with the copy's C: shrunk since: only Start over
//   ui_scene confirm-update      the same, Start the update clicked: its confirmation
//   ui_scene copy-schedule       the same with a weekly update scheduled: the card at the end
//   ui_scene partition_error --page partition --screenshot <file>
//                     both partitions chosen, D: too large for the stick; page scrolled to Start
//   ui_scene partition_ready --page partition --screenshot <file>
//                     both partitions chosen, the stick onto D:, nothing in the way
//   ui_scene bootable-uefi|-bios|-no-efi|-check|-picker --page bootable
//                                            the Make-bootable page (see bootable_scene.h)
//   ui_scene dialog-<name> --screenshot <file>   a Manage-disks dialog (dialog_scenes.cpp)
//   ui_scene manage_partition   --page manage --screenshot <file>   disk 1, its data partition selected
//   ui_scene manage_unallocated --page manage --screenshot <file>   disk 3, its free space selected
//   ui_scene scripts-manage  --page manage   (world-labels machine) disk 1, its first volume selected
//   ui_scene scripts-confirm --page manage   (world-labels machine) a confirmation naming every
//                                            labelled volume of the machine
//   ui_scene usual-scripts --page manage         the page as it opens (any machine)
//   ui_scene delete-twin --page manage   (twin-sticks machine) Delete clicked on E: USB of disk 3,
//                                        the second of two identical sticks: the confirmation
// Further arguments are the application's own.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/services.h"
#include "app/window_loop.h"
#include "backend/time_left.h"
#include "common/text.h"
#include "dialog_scenes.h"
#include "model/disk_map.h"
#include "pages/copy_disk_plan_edits.h"
#include "pages/copy_disk_plan_view.h"
#include "pages/copy_disk_update_view.h"
#include "pages/copy_disk_view.h"
#include "model/disk_rules.h"
#include "model/disk_text.h"
#include "pages/manage_actions.h"
#include "pages/manage_view.h"
#include "ui/disk_map.h"
#include "ui/disk_map_layout.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "bootable_scene.h"
#include "update_scene.h"

namespace {

using namespace qm;

constexpr const char* RUNNING_STEP = "Copying the files of C: Windows";

Confirmation copy_confirmation(const Inventory& inventory) {
    const Disk& source = inventory.disks.front();
    const Disk& target = inventory.disks.size() > 1 ? inventory.disks[1] : source;
    Confirmation c;
    c.title = "Start disk copy?";
    c.body = {"You are about to copy the " + std::to_string(source.partitions.size()) +
                  " selected partitions of " + device_name(source) + " to " + device_name(target) + ".",
              "The target disk will use GPT and " + std::to_string(source.partitions.size()) +
                  " partitions."};
    c.warning = "Everything on Disk " + std::to_string(target.number) + " (" +
                size_text(target.size) + ") will be erased. This can't be undone.";
    c.danger = true;
    c.typed_word = "ERASE";
    c.typed = "ERA";
    c.confirm_label = "Erase and copy";
    c.operation_title = "Copying disk " + std::to_string(source.number) + " to disk " +
                        std::to_string(target.number);
    c.script = "Step 'never started'";
    return c;
}

// Deleting each labelled volume, one line each, in the words of the real delete confirmation.
Confirmation labels_confirmation(const Inventory& inventory) {
    Confirmation c;
    for (const Disk& disk : inventory.disks) {
        for (const Partition& p : disk.partitions) {
            if (p.label.empty()) continue;
            const Confirmation one =
                delete_confirmation(disk, p, identity_of(seen_partition(disk, p)));
            if (c.title.empty()) c = one;
            else c.body.push_back(one.body.front());
        }
    }
    c.typed = "DEL";
    return c;
}

// Begins a window laid over the page area, with the page's margins (end it with ImGui::End).
void begin_page_overlay(const char* id) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + scaled(214), viewport->WorkPos.y + scaled(66)));
    ImGui::SetNextWindowSize(ImVec2(viewport->WorkSize.x - scaled(214),
                                    viewport->WorkSize.y - scaled(66 + 58)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, scaled(22, 18));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin(id, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(3);
}

// Draws the disk widgets in a window laid over the page area.
void draw_disk_widgets(const Inventory& inventory) {
    begin_page_overlay("##disk_widgets");
    page_header("Disk widgets", "Picker, maps and legend as every page shows them.");
    static std::optional<std::uint32_t> selected = 1;
    disk_picker(inventory.disks, selected, [](const Disk& d) -> std::optional<std::string> {
        if (is_windows_disk(d)) return std::string("Windows runs from this disk.");
        return std::nullopt;
    });
    space(8);
    const Disk& first = inventory.disks.front();
    label(disk_header_text(first), FontFace::Bold, 15.5f, palette::TextMain);
    MapSelection selection;
    if (first.partitions.size() > 2) {
        selection = MapSelection::of_partition(first.number, first.partitions[2].number);
    }
    disk_map(first, MANAGE_MAP_HEIGHT, true, selection);
    disk_map(first, COPY_DISK_MAP_HEIGHT, false, MapSelection::none(),
             [](const Partition& p) { return is_copyable(p); });
    map_legend();
    ImGui::End();
}

// The first disk's tile with every badge a tile can carry, at the widths a picker gives tiles
// from the widest window down to the narrowest, so that badges are seen to stay inside.
void draw_badge_tiles(const Inventory& inventory) {
    begin_page_overlay("##badge_tiles");
    Disk disk = inventory.disks.front();
    disk.is_system = disk.is_offline = disk.is_read_only = true;
    disk.health = "Warning";
    const float full = ImGui::GetContentRegionAvail().x;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    disk_tile(disk, true, std::nullopt, full);
    space(8);
    const float columns_top = ImGui::GetCursorScreenPos().y;
    float bottom = columns_top;
    float x = origin.x;
    // 380 is about the narrowest tile a two-column picker gives; 300 is narrower than any.
    for (const float width : {scaled(380), scaled(300)}) {
        ImGui::SetCursorScreenPos(ImVec2(x, columns_top));
        disk_tile(disk, true, std::nullopt, width);
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
        x += width + scaled(8);
    }
    ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
    ImGui::Dummy(ImVec2(0, 0));
    ImGui::End();
}

// Chooses both partitions of the Copy-a-partition page, with what the user sees of them.
void choose_partitions(AppState& state, std::uint32_t sd, std::uint32_t sn, std::uint32_t dd,
                       std::uint32_t dn) {
    const Partition* source = find_partition(*state.inventory, sd, sn);
    const Partition* dest = find_partition(*state.inventory, dd, dn);
    if (!source || !dest) return;
    CopyPartitionState& page = state.copy_partition;
    const Disk& source_disk = *find_disk(*state.inventory, sd);
    const Disk& dest_disk = *find_disk(*state.inventory, dd);
    page.source_disk = sd;
    page.source_disk_seen = seen_disk(source_disk);
    page.source_partition = sn;
    page.source_partition_seen = seen_partition(source_disk, *source);
    page.dest_disk = dd;
    page.dest_disk_seen = seen_disk(dest_disk);
    page.dest_partition = dn;
    page.dest_partition_seen = seen_partition(dest_disk, *dest);
}

// Shows a disk on the Manage-disks page and selects the block at `offset`, as clicks would.
void manage_select(AppState& state, std::uint32_t disk_number, std::uint64_t offset) {
    const Disk* disk = find_disk(*state.inventory, disk_number);
    if (!disk) return;
    show_disk(state.manage, *disk);
    for (const MapSegment& s : disk_segments(*disk)) {
        if (s.offset == offset) select_block(state.manage, *disk, s);
    }
}

// Where a partition starts; 0 when it is not listed.
std::uint64_t offset_of(const Inventory& inventory, std::uint32_t disk, std::uint32_t partition) {
    const Partition* p = find_partition(inventory, disk, partition);
    return p ? p->offset : 0;
}

// Scrolls the page area to its end, where the plan card, the checks and the start row are.
qm::WindowsCheck lacking_windows_check() {
    qm::WindowsCheck check;
    check.product = "Windows 10 Pro";
    check.edition = "Professional";
    check.release = "22H2";
    check.version = "10.0.19045.3803";
    check.powershell = "5.1.19041.3803 (Desktop)";
    check.admin = true;
    check.storage_loads = true;
    check.disk_count = 5;
    check.listing_seconds = 1.4;
    check.needs = {{"Copy a disk", "Get-Partition", true},
                   {"Copy a disk", "Get-Partition -PartitionNumber", false},
                   {"Copy a disk", "diskpart.exe", false},
                   {"Format a partition", "Format-Volume -FileSystem", true},
                   {"Format a partition", "diskpart.exe", false}};
    return check;
}

void scroll_page_to_end() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (std::strstr(window->Name, "##page") != nullptr) ImGui::SetScrollY(window, window->ScrollMax.y);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_scene confirm|confirm-script|running|running-time-left|finished|disks|copy|copy-end|copy-plan|copy-error|partition_error|partition_ready|bootable-uefi|bootable-bios|bootable-no-efi|bootable-check|bootable-picker|manage_partition|manage_unallocated|scripts-manage|scripts-confirm|usual-scripts|delete-twin|dialog-<name> [application arguments]\n");
        return 2;
    }
    const std::string scene = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    bool staged = false;
    qm::scene::BootableScene bootable(scene);
    int scrolled_frames = 0;  // manage scenes: frames drawn since the page was scrolled down
    WindowHooks hooks;
    hooks.before_draw = [&](AppState& state) {
        if (!state.inventory || state.inventory->disks.empty()) return;
        if (scene == "confirm" && !staged) {
            state.confirmation = copy_confirmation(*state.inventory);
            staged = true;
        } else if (scene == "running" && !staged) {
            state.services.start_operation(state.operation, state.log, "Copying disk 0 to disk 1",
                                           "Step '" + std::string(RUNNING_STEP) + "'\n"
                                           "Prog 42.5\nStart-Sleep -Seconds 600\n");
            staged = true;
        } else if (scene == "finished" && !staged) {
            state.services.start_operation(
                state.operation, state.log, "Copying partition 3 to disk 1 partition 2",
                "Step 'Copying the files'\n"
                "Say 'LOGFILE' (Join-Path $LogDir 'copy-scene.log')\n"
                "Ok 'Every file was copied.'\n"
                "$script:Done = 'The partition was copied.'\n");
            staged = true;
        } else if (scene == "running-time-left" && !staged) {
            // A steady 0.2 % a second, reported four times a second, as a slow copy reports.
            state.services.start_operation(
                state.operation, state.log, "Copying disk 0 to disk 1",
                "Step 'Copying the files of partition 3'\n"
                "for ($i = 1; $i -le 2000; $i++) { Prog ($i * 0.05); Start-Sleep -Milliseconds 250 }\n");
            staged = true;
        } else if (scene == "confirm-script") {
            const Disk* source = find_disk(*state.inventory, 0);
            const Disk* target = find_disk(*state.inventory, 3);
            if (!staged && source && target && state.copy_disk.plan_key &&
                !state.copy_disk.plan.empty()) {
                state.confirmation = copy_confirmation(state.copy_disk, *source, *target);
                state.confirmation->script_shown = true;
                staged = true;
            }
        } else if (scene == "copy-plan" || scene == "copy-error" || scene == "copy-note") {
            std::vector<PlanEntry>& plan = state.copy_disk.plan;
            if (!staged && state.copy_disk.plan_key && plan.size() >= 4) {
                const Disk* source = find_disk(*state.inventory, *state.copy_disk.source);
                if (scene == "copy-error" && source) {
                    edit_plan_row(state.copy_disk, *source, 2, PlanField::Size,
                                  plan[2].min_mb - 5000);
                }
                if (scene == "copy-note" && source) {
                    // C: set smaller, then Expand off and on again: Expand sizes C: once more,
                    // and the page says the size that was set is gone.
                    edit_plan_row(state.copy_disk, *source, 2, PlanField::Size, plan[2].size_mb / 2);
                    state.copy_disk.expand = false;
                    refresh_plan(state.copy_disk, *state.inventory);
                    state.copy_disk.expand = true;
                }
                staged = true;
            }
            scroll_page_to_end();
        } else if (scene == "confirm-update" && !staged) {
            staged = qm::scene::stage_update_offer(state, false);
            const Disk* source = find_disk(*state.inventory, 0);
            const Disk* target = find_disk(*state.inventory, 3);
            if (staged && source && target) {
                state.confirmation = update_confirmation(
                    state.copy_disk, copy_record_match(state.copy_disk, *state.inventory, state.copy_records),
                    *source, *target);
            }
        } else if (scene == "copy-schedule") {
            if (!staged) staged = qm::scene::stage_scheduled_update(state);
            if (staged) scroll_page_to_end();
        } else if (scene == "copy-update" || scene == "copy-update-refused") {
            if (!staged) staged = qm::scene::stage_update_offer(state, scene == "copy-update-refused");
            if (staged) scroll_page_to_end();
        } else if (scene == "copy" || scene == "copy-end") {
            if (scene == "copy-end") scroll_page_to_end();
            staged = true;
        } else if (scene == "partition_error" || scene == "partition_ready") {
            if (!staged) {
                if (scene == "partition_error") choose_partitions(state, 1, 2, 2, 1);
                else choose_partitions(state, 2, 1, 1, 2);
                staged = true;
            }
            scroll_page_to_end();
        } else if (is_dialog_scene(scene) && !staged) {
            state.dialog = staged_dialog(scene, *state.inventory);
            staged = true;
        } else if (scene == "manage_partition" && !staged) {
            manage_select(state, 1, offset_of(*state.inventory, 1, 2));
            staged = true;
        } else if (scene == "manage_unallocated" && !staged) {
            if (const Disk* disk = find_disk(*state.inventory, 3)) {
                for (const MapSegment& s : disk_segments(*disk)) {
                    if (s.is_unallocated()) manage_select(state, 3, s.offset);
                }
            }
            staged = true;
        } else if (scene.rfind("manage_", 0) == 0 && staged) {
            scroll_page_to_end();
            ++scrolled_frames;
        } else if (scene == "delete-twin" && !staged) {
            // As the clicks would: the second stick, its second partition, Delete partition.
            manage_select(state, 3, offset_of(*state.inventory, 3, 2));
            const ManageFacts facts = manage_facts(&*state.inventory, false, false, state.manage);
            run_partition_action(PartitionAction::Delete, facts,
                                 ManageTargets{state.dialog, state.requests,
                                               state.services.start_size_query});
            staged = true;
        } else if (scene == "usual-scripts" && !staged) {
            staged = true;
        } else if ((scene == "scripts-manage" || scene == "scripts-confirm") && !staged) {
            manage_select(state, 1, offset_of(*state.inventory, 1, 2));
            if (scene == "scripts-confirm") state.confirmation = labels_confirmation(*state.inventory);
            staged = true;
        } else if (scene == "about-check") {
            // A finished check on a Windows without diskpart and an older Get-Partition.
            if (!staged) state.about_check.result = lacking_windows_check();
            staged = true;
            scroll_page_to_end();
            ++scrolled_frames;
        } else if (scene == "disks") {
            draw_disk_widgets(*state.inventory);
            staged = true;
        } else if (scene == "badge-tiles") {
            draw_badge_tiles(*state.inventory);
            staged = true;
        } else if (bootable.active()) {
            bootable.stage(state);
            staged = true;
        }
    };
    hooks.hold_capture = [&](const AppState& state) {
        if (!staged) return true;
        if (bootable.active()) return bootable.hold(state);
        if (scene.rfind("manage_", 0) == 0 || scene == "about-check") return scrolled_frames < 4;
        if (scene == "finished") return !(state.operation && state.operation->result);
        if (scene == "delete-twin") return !state.confirmation;
        if (scene == "running-time-left") {
            return !(state.operation && !time_left(state.operation->progress_history,
                                                    std::chrono::steady_clock::now())
                                             .empty());
        }
        if (scene == "running") {
            return !(state.operation && state.operation->step_text == RUNNING_STEP &&
                     state.operation->progress);
        }
        return false;
    };
    return run_window(parse_start_options(args), system_services(), hooks);
}
