// The Manage-disks dialogs end to end: the real window driven by input events, the page's buttons
// opening each dialog, and the program's own listing, size query and script runner against the
// simulated default machine. Each change ends with the engine's message, a listing that shows it,
// and the machine's state changed.
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <string>
#include <thread>

#include "backend/script_runner.h"
#include "common/text.h"
#include "dialogs/dialog_view.h"
#include "model/disk.h"
#include "sim_window.h"

namespace qm {
namespace {

constexpr const char* EMPTY_2TB = "Disk 3  \xC2\xB7  ST2000DM008-2FR102";
constexpr std::uint64_t MIB = 1048576;

class ManageDialogsOnDefaultMachine : public test::SimWindow {
protected:
    void open_manage(const std::string& jq = ".") {
        StartOptions options;
        options.page = "manage";
        start_window("default", jq, options);
        ASSERT_TRUE(state->inventory);
    }

    const Partition* listed(std::uint32_t disk, std::uint32_t partition) const {
        return find_partition(*state->inventory, disk, partition);
    }

    template <class T>
    bool dialog_is() const {
        return state->dialog && std::holds_alternative<T>(*state->dialog);
    }

    // A drag-number field takes typed text after a Ctrl+click; Enter ends the edit.
    void type_number(std::string_view field, const char* text) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = true;
        ui.click(field);
        io.KeyCtrl = false;
        ui.frame();
        ui.type(text);
        ui.key(ImGuiKey_Enter);
    }

    void confirm_with_word(const char* word, const char* confirm_label) {
        ASSERT_TRUE(state->confirmation);
        ui.click("##typed_word");
        ui.type(word);
        ui.click(confirm_label);
    }

    // The machine's partition record by its number.
    nlohmann::json machine_partition(std::uint32_t disk, std::uint32_t number) const {
        const nlohmann::json machine = machine_state();
        const nlohmann::json& parts = machine["disks"][disk]["partitions"];
        return number >= 1 && number <= parts.size() ? parts[number - 1] : nlohmann::json();
    }
};

TEST_F(ManageDialogsOnDefaultMachine, ErasesAndInitialisesThe2TbDisk) {
    open_manage();
    ui.click(EMPTY_2TB);
    ui.click("Erase / initialize");
    ASSERT_TRUE(dialog_is<EraseDiskDialog>());
    ui.click("MBR");
    ui.click("GPT");
    ui.click(ERASE_ACTION_LABEL);
    EXPECT_FALSE(state->dialog);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body.at(0),
              std::string(EMPTY_2TB) + "  \xC2\xB7  1.82 TB  \xC2\xB7  serial ending N7QK will be erased.");
    confirm_with_word("ERASE", "Erase disk");
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Disk 3 was erased.");

    const Disk* disk = find_disk(*state->inventory, 3);
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->style, "GPT");
    ASSERT_EQ(disk->partitions.size(), 1u) << "Windows puts a reserved partition on a new GPT disk";
    EXPECT_EQ(disk->partitions[0].size, 16 * MIB);
    EXPECT_EQ(machine_state()["disks"][3]["PartitionStyle"], "GPT");
}

// One partition through its life on the 2 TB disk, already initialised as GPT.
TEST_F(ManageDialogsOnDefaultMachine, CreatesFormatsRenamesResizesAndScansAPartition) {
    open_manage(R"(.disks[3].PartitionStyle = "GPT" | .disks[3].Guid = "{5d1e3a7c-0b2f-4c9e-8a61-3f7b2d9c4e10}")");
    ui.click(EMPTY_2TB);

    // Create: 10240 MB of exFAT in the free space, with the first free letter F.
    ui.click(map_block_probe_label(3, std::nullopt, MIB));
    ui.click("Create partition");
    ASSERT_TRUE(dialog_is<CreatePartitionDialog>());
    ui.click("Use all of it");
    type_number("csize", "10240");
    ui.click("cfs");
    ui.click("cfs/exFAT");
    ui.replace_text("clabel", "Media");
    ui.key(ImGuiKey_Enter);
    ui.click(CREATE_ACTION_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body.at(0), "A Basic data partition of 10.0 GB will be created on disk 3.");
    ui.click("Create partition");  // the modal's confirm button
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Partition 1 was created.");
    const Partition* p = listed(3, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->size, 10240 * MIB);
    EXPECT_EQ(p->file_system, "exFAT");
    EXPECT_EQ(p->label, "Media");
    EXPECT_EQ(p->letter, 'F');

    // Format it as NTFS: the dialog starts from exFAT.
    ui.click(map_block_probe_label(3, 1, MIB));
    ui.click("Format partition");
    ASSERT_TRUE(dialog_is<FormatPartitionDialog>());
    EXPECT_EQ(std::get<FormatPartitionDialog>(*state->dialog).file_system_index, 2u);
    ui.click("ffs");
    ui.click("ffs/NTFS");
    ui.replace_text("flabel", "Archive");
    ui.key(ImGuiKey_Enter);
    ui.click(FORMAT_ACTION_LABEL);
    confirm_with_word("FORMAT", "Format");
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Partition 1 was formatted as NTFS.");
    p = listed(3, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->file_system, "NTFS");
    EXPECT_EQ(p->label, "Archive");
    EXPECT_EQ(machine_partition(3, 1)["volume"]["FileSystem"], "NTFS");

    // Label and letter: "Backup" on G:.
    ui.click("Set label, letter and paths");
    ASSERT_TRUE(dialog_is<LabelLetterDialog>());
    ui.replace_text("llabel", "Backup");
    ui.key(ImGuiKey_Enter);
    ui.click("lletter");
    ui.click("lletter/G:");
    ui.click(APPLY_CHANGES_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->warning, "Programs that use the old drive letter may stop finding their files.");
    ui.click("Apply changes");  // the modal's confirm button
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Partition 1 was updated.");
    p = listed(3, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->letter, 'G');
    EXPECT_EQ(p->label, "Backup");
    EXPECT_EQ(machine_partition(3, 1)["DriveLetter"], "G");
    EXPECT_EQ(machine_partition(3, 1)["volume"]["FileSystemLabel"], "Backup");

    // A folder access path mounted on the machine shows in the dialog after a refresh; Browse
    // hands it to the file manager, Copy to the clipboard.
    const Result<std::string> mounted = run_script_capture(
        "$ErrorActionPreference='Stop'; New-Item -ItemType Directory -Path 'C:\\Mounts\\Backup' -Force | Out-Null; "
        "Add-PartitionAccessPath -DiskNumber 3 -PartitionNumber 1 -AccessPath 'C:\\Mounts\\Backup\\'; 'mounted'");
    ASSERT_TRUE(mounted.ok()) << mounted.error();
    ui.click("  Refresh");
    wait_for_listing();
    ui.click("Set label, letter and paths");
    ASSERT_TRUE(dialog_is<LabelLetterDialog>());
    const std::vector<std::string>& paths = std::get<LabelLetterDialog>(*state->dialog).access_paths;
    EXPECT_NE(std::find(paths.begin(), paths.end(), "C:\\Mounts\\Backup\\"), paths.end());
    for (const std::string& path : paths) EXPECT_FALSE(starts_with(path, "\\\\?\\")) << path;
    ui.click("C:\\Mounts\\Backup\\/Copy");
    EXPECT_STREQ(ImGui::GetClipboardText(), "C:\\Mounts\\Backup\\");
    ui.click("C:\\Mounts\\Backup\\/Browse");
    bool opened = false;
    for (int i = 0; i < 200 && !opened; ++i) {
        const nlohmann::json records = machine_state()["records"]["explorer"];
        opened = records.dump().find("Mounts") != std::string::npos;
        if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(opened) << machine_state()["records"].dump();
    ui.click(DIALOG_CANCEL_LABEL);
    EXPECT_FALSE(state->dialog);

    // Resize to 8192 MB once Windows reported how far it can shrink.
    ui.click("Resize partition");
    ASSERT_TRUE(dialog_is<ResizePartitionDialog>());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (resize_waiting(std::get<ResizePartitionDialog>(*state->dialog))) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the size query did not answer";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ui.frame();
    }
    ASSERT_FALSE(resize_error_text(std::get<ResizePartitionDialog>(*state->dialog)))
        << *resize_error_text(std::get<ResizePartitionDialog>(*state->dialog));
    type_number("rsize", "8192");
    ui.click(RESIZE_ACTION_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body.at(0), "G: Backup will go from 10240 MB to 8192 MB.");
    ui.click("Resize");
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Partition 1 is now 8192 MB.");
    p = listed(3, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->size, 8192 * MIB);
    EXPECT_EQ(machine_partition(3, 1)["Size"], 8192 * MIB);

    // Scan the volume.
    ui.click("Scan and repair");
    ASSERT_TRUE(dialog_is<ScanRepairDialog>());
    ui.click(REPAIR_ACTION_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body.at(0), "Volume G: will be checked.");
    ui.click("Start");
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "No errors were found.");
    EXPECT_TRUE(listed(3, 1));
}

}  // namespace
}  // namespace qm
