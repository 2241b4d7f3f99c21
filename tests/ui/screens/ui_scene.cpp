// Opens the real window against the machine in the environment (the simulated one in tests) and
// sets up a scene before its screenshot is taken:
//   ui_scene confirm  --screenshot <file>   the disk-copy confirmation over the window
//   ui_scene running  --screenshot <file>   a job running: status bar with step, progress, Cancel
//   ui_scene finished --screenshot <file>   a job that ended: result, Dismiss, Show details, log file
//   ui_scene disks    --screenshot <file>   disk picker, maps and legend over the page area
//   ui_scene dialog-<name> --screenshot <file>   a Manage-disks dialog (dialog_scenes.cpp)
//   ui_scene manage_partition   --page manage --screenshot <file>   disk 1, its data partition selected
//   ui_scene manage_unallocated --page manage --screenshot <file>   disk 3, its free space selected
// Further arguments are the application's own.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/services.h"
#include "app/window_loop.h"
#include "common/text.h"
#include "dialog_scenes.h"
#include "model/disk_map.h"
#include "model/disk_rules.h"
#include "model/disk_text.h"
#include "ui/disk_map.h"
#include "ui/disk_map_layout.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace {

using namespace qm;

constexpr const char* RUNNING_STEP = "Copying the files of C: Windows";

std::string disk_label(const Disk& disk) {
    const std::string_view name = trim(disk.friendly_name);
    return "Disk " + std::to_string(disk.number) + "  \xC2\xB7  " +
           (name.empty() ? disk.model : std::string(name));
}

Confirmation copy_confirmation(const Inventory& inventory) {
    const Disk& source = inventory.disks.front();
    const Disk& target = inventory.disks.size() > 1 ? inventory.disks[1] : source;
    Confirmation c;
    c.title = "Start disk copy?";
    c.body = {"You are about to copy the " + std::to_string(source.partitions.size()) +
                  " selected partitions of " + disk_label(source) + " to " + disk_label(target) + ".",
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

// Draws the disk widgets in a window laid over the page area.
void draw_disk_widgets(const Inventory& inventory) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->WorkPos.x + scaled(214), viewport->WorkPos.y + scaled(66)));
    ImGui::SetNextWindowSize(ImVec2(viewport->WorkSize.x - scaled(214),
                                    viewport->WorkSize.y - scaled(66 + 58)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, scaled(22, 18));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##disk_widgets", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(3);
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

// Scrolls the page area to its end, so that what lies below the fold shows in the picture.
void scroll_page_to_end() {
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (std::string_view(window->Name).find("##page") != std::string_view::npos) {
            ImGui::SetScrollY(window, window->ScrollMax.y);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_scene confirm|running|finished|disks [application arguments]\n");
        return 2;
    }
    const std::string scene = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    bool staged = false;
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
        } else if (is_dialog_scene(scene) && !staged) {
            state.dialog = staged_dialog(scene, *state.inventory);
            staged = true;
        } else if (scene == "manage_partition" && !staged) {
            state.manage.disk = 1;
            state.manage.selection = MapSelection::of_partition(1, 2);
            staged = true;
        } else if (scene == "manage_unallocated" && !staged) {
            if (const Disk* disk = find_disk(*state.inventory, 3)) {
                for (const MapSegment& s : disk_segments(*disk)) {
                    if (s.is_unallocated()) state.manage.selection = selection_of(s);
                }
                state.manage.disk = 3;
            }
            staged = true;
        } else if (scene.rfind("manage_", 0) == 0 && staged) {
            scroll_page_to_end();
            ++scrolled_frames;
        } else if (scene == "disks") {
            draw_disk_widgets(*state.inventory);
            staged = true;
        }
    };
    hooks.hold_capture = [&](const AppState& state) {
        if (!staged) return true;
        if (scene.rfind("manage_", 0) == 0) return scrolled_frames < 4;
        if (scene == "finished") return !(state.operation && state.operation->result);
        if (scene == "running") {
            return !(state.operation && state.operation->step_text == RUNNING_STEP &&
                     state.operation->progress);
        }
        return false;
    };
    return run_window(parse_start_options(args), system_services(), hooks);
}
