// The dialogs driven headless through the window's own frame with stand-in services: the pointer
// and keyboard change a dialog's values, its action asks for the confirmation, and confirming
// starts the operation built from what was set.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "dialog_fixtures.h"
#include "dialogs/dialog_view.h"
#include "dialogs/info_view.h"
#include "model/disk_text.h"
#include "fake_host.h"
#include "headless_window.h"

namespace qm {
namespace {

using test::GIB;
using test::MIB;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Disk 0: C: system; disk 1: GPT with D: Data and free space after it; disk 2: an MBR stick E:.
Inventory machine() {
    Inventory inv;
    inv.admin = true;
    Disk d0 = test::gpt_disk(0, 512 * GIB, {test::data_partition(0, 1, MIB, 500 * GIB, 'C', "NTFS", "Windows")});
    d0.partitions[0].is_boot = true;
    Disk d1 = test::gpt_disk(1, 1000 * GIB, {test::data_partition(1, 1, MIB, 600 * GIB, 'D', "NTFS", "Data")});
    d1.partitions[0].access_paths = {"D:\\", "C:\\Mounts\\Data\\", "\\\\?\\Volume{0a1b}\\"};
    Disk d2 = test::gpt_disk(2, 29 * GIB, {test::data_partition(2, 1, MIB, 28 * GIB, 'E', "exFAT", "KINGSTON")});
    d2.style = "MBR";
    inv.disks = {d0, d1, d2};
    return inv;
}

class DialogWindow : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<AppState>(create_app_state(StartOptions{}, test::fake_services(host)));
        ui.state = state.get();
        ui.frame();
        host.finish_listing(machine());
        ui.frame();
        ui.frame();
    }

    const Disk& disk(std::uint32_t n) const { return *find_disk(*state->inventory, n); }
    const Partition& part(std::uint32_t d, std::uint32_t p) const { return *find_partition(*state->inventory, d, p); }
    template <class T>
    T& record() {
        return std::get<T>(*state->dialog);
    }

    test::HeadlessDriver ui;
    test::FakeHost host;
    std::unique_ptr<AppState> state;
};

TEST_F(DialogWindow, CreateEfiPartitionThroughTheDialogToTheOperation) {
    const std::uint64_t free_at = MIB + 600 * GIB;
    state->dialog = open_create_partition(*state->inventory, disk(1), free_at, 100 * GIB);
    ASSERT_TRUE(ui.shows(CREATE_ACTION_LABEL));
    EXPECT_FALSE(ui.shows("Mark partition Active")) << "GPT disk";

    // A typed size: untick "Use all of it" and drag the size down.
    ui.click("Use all of it");
    EXPECT_FALSE(record<CreatePartitionDialog>().use_all);
    ui.drag("csize", -60);
    const std::uint64_t size = record<CreatePartitionDialog>().size_mb;
    EXPECT_LT(size, 102400u);
    EXPECT_GT(size, 0u);

    ui.click("ctype");
    ui.click("ctype/EFI system");
    EXPECT_EQ(record<CreatePartitionDialog>().type_index, 1u);
    EXPECT_TRUE(create_warning(record<CreatePartitionDialog>())) << "NTFS on an EFI system partition";
    ui.click("cfs");
    ui.click("cfs/FAT32");
    EXPECT_FALSE(create_warning(record<CreatePartitionDialog>()));
    ui.replace_text("clabel", "BOOT");
    ui.key(ImGuiKey_Enter);
    EXPECT_EQ(record<CreatePartitionDialog>().label, "BOOT");

    ui.click(CREATE_ACTION_LABEL);
    EXPECT_FALSE(state->dialog) << "the dialog closes when it asks for the confirmation";
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body[0],
              "An EFI system partition of " + size_text(size * MIB) + " will be created on disk 1.");
    ui.click("Create partition");
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].title, "Creating a partition on disk 1");
    const std::string& body = host.started[0].body;
    EXPECT_TRUE(has(body, "Offset = [uint64]" + std::to_string(free_at)));
    EXPECT_TRUE(has(body, "$np.Size = [uint64]" + std::to_string(size * MIB)));
    EXPECT_TRUE(has(body, "'FAT32' 'BOOT'"));
    EXPECT_TRUE(has(body, "-GptType '{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}'"));
    EXPECT_TRUE(has(body, "-NewDriveLetter 'F'")) << "C, D, E are taken";
}

TEST_F(DialogWindow, CreateOnMbrOffersActive) {
    state->dialog = open_create_partition(*state->inventory, disk(2), 28 * GIB + MIB, GIB);
    ASSERT_TRUE(ui.shows("Mark partition Active"));
    EXPECT_FALSE(ui.shows("ctype"));
    ui.click("Mark partition Active");
    ui.click(CREATE_ACTION_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body[0], "A primary partition of 1.0 GB will be created on disk 2.");
    EXPECT_TRUE(has(state->confirmation->script, "$np.IsActive = $true"));
}

TEST_F(DialogWindow, FormatPreselectsExfatAndAsksForTheTypedWord) {
    state->dialog = open_format_partition(*state->inventory, part(2, 1));
    ASSERT_TRUE(ui.shows(FORMAT_ACTION_LABEL));
    EXPECT_EQ(record<FormatPartitionDialog>().file_system_index, 2u);

    // FAT32 takes "Use large FRS" away: a click on it changes nothing.
    ui.click("ffs");
    ui.click("ffs/FAT32");
    ui.click(USE_LARGE_FRS_LABEL);
    EXPECT_FALSE(record<FormatPartitionDialog>().large_frs);
    ui.click("ffs");
    ui.click("ffs/NTFS");
    ui.click(USE_LARGE_FRS_LABEL);
    EXPECT_TRUE(record<FormatPartitionDialog>().large_frs);
    ui.click("Quick format");
    ui.click("funit");
    ui.click("funit/64 KB");

    ui.click(FORMAT_ACTION_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body[0],
              "Partition 1 (E: KINGSTON, exFAT, 28.0 GB) on Disk 2  \xC2\xB7  Disk model 2  \xC2\xB7  "
              "29.0 GB will be formatted as NTFS.");
    EXPECT_FALSE(state->dialog) << "the dialog waits behind its confirmation";

    // Cancel: back to the dialog as it was left, every setting kept.
    ui.click(CONFIRM_CANCEL_LABEL);
    EXPECT_FALSE(state->confirmation);
    ASSERT_TRUE(ui.shows(FORMAT_ACTION_LABEL));
    EXPECT_EQ(record<FormatPartitionDialog>().file_system_index, 0u);
    EXPECT_TRUE(record<FormatPartitionDialog>().large_frs);
    EXPECT_FALSE(record<FormatPartitionDialog>().quick);
    EXPECT_EQ(record<FormatPartitionDialog>().allocation_unit_index, 5u);
    EXPECT_TRUE(host.started.empty());

    ui.click(FORMAT_ACTION_LABEL);
    ASSERT_TRUE(state->confirmation);
    // The confirm button waits for the word.
    ui.click("Format");
    EXPECT_TRUE(host.started.empty());
    ui.click("##typed_word");
    ui.type("format ");
    ui.click("Format");
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].title, "Formatting partition 1 of disk 2");
    EXPECT_TRUE(has(host.started[0].body, "Format-Part 2 1 'NTFS' 'KINGSTON' $true $true 65536"));
}

TEST_F(DialogWindow, ResizeWaitsForTheQueryThenOffersItsSizes) {
    auto [sender, receiver] = make_channel<Result<SupportedSize>>();
    state->dialog = open_resize_partition(disk(1), part(1, 1), std::move(receiver));
    ui.settle();
    EXPECT_TRUE(begin_frame(*state)) << "the window keeps repainting while the query runs";
    ASSERT_TRUE(ui.shows(RESIZE_ACTION_LABEL));
    EXPECT_FALSE(ui.shows("rsize"));
    ui.click(RESIZE_ACTION_LABEL);
    EXPECT_FALSE(state->confirmation) << "disabled while the sizes are unknown";
    EXPECT_TRUE(state->dialog);

    sender.send(SupportedSize{200 * GIB, 700 * GIB});
    ui.settle();
    EXPECT_FALSE(resize_waiting(record<ResizePartitionDialog>()));
    ASSERT_TRUE(ui.shows("rsize"));
    ui.click(RESIZE_ACTION_LABEL);
    EXPECT_FALSE(state->confirmation) << "the size is unchanged";

    ui.drag("rsize", 50);
    const std::uint64_t new_mb = record<ResizePartitionDialog>().new_size_mb;
    EXPECT_GT(new_mb, 600u * 1024);
    EXPECT_LE(new_mb, 700u * 1024);
    ui.click(RESIZE_ACTION_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body[0],
              "D: Data will go from 614400 MB to " + std::to_string(new_mb) + " MB.");
    ui.click("Resize");
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_TRUE(has(host.started[0].body, "-Size ([uint64]" + std::to_string(new_mb * MIB) + ")"));
}

TEST_F(DialogWindow, TabFromTheNewSizeOpensNoEmptyTextBox) {
    auto [sender, receiver] = make_channel<Result<SupportedSize>>();
    state->dialog = open_resize_partition(disk(1), part(1, 1), std::move(receiver));
    sender.send(SupportedSize{200 * GIB, 700 * GIB});
    ASSERT_TRUE(ui.shows("rsize"));
    ui.click("rsize");  // a click opens the field for typing
    ui.key(ImGuiKey_Tab);
    ImGuiWindow* dialog = ImGui::FindWindowByName("##manage_dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(ImGui::TempInputIsActive(dialog->GetID("##rslider")))
        << "the slider shows no number, so as a text box it would be empty";
    EXPECT_EQ(record<ResizePartitionDialog>().new_size_mb, 600u * 1024);
}

TEST_F(DialogWindow, AValidationLineLeavesTheDialogsTopWhereItWas) {
    state->dialog = open_create_partition(*state->inventory, disk(1), MIB + 600 * GIB, 100 * GIB);
    const std::optional<ImVec2> before = ui.find("csize");
    ASSERT_TRUE(before);
    ui.replace_text("clabel", "A label far too long for NTFS volumes");
    ASSERT_TRUE(create_error(record<CreatePartitionDialog>()));
    const std::optional<ImVec2> after = ui.find("csize");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->y, before->y) << "the dialog moved when the error line appeared";
    ui.replace_text("clabel", "Short");
    ASSERT_FALSE(create_error(record<CreatePartitionDialog>()));
    EXPECT_EQ(ui.find("csize")->y, before->y) << "the dialog moved when the error line went";
}

TEST_F(DialogWindow, ResizeShowsTheQueryErrorAndDropsALateAnswer) {
    auto [sender, receiver] = make_channel<Result<SupportedSize>>();
    state->dialog = open_resize_partition(disk(1), part(1, 1), std::move(receiver));
    sender.send(fail("The partition is not formatted NTFS."));
    ui.settle();
    EXPECT_EQ(resize_error_text(record<ResizePartitionDialog>()),
              "The partition could not be resized: The partition is not formatted NTFS.");
    EXPECT_FALSE(ui.shows("rsize"));
    ui.click("Cancel");
    EXPECT_FALSE(state->dialog);

    auto [late_sender, late_receiver] = make_channel<Result<SupportedSize>>();
    state->dialog = open_resize_partition(disk(1), part(1, 1), std::move(late_receiver));
    ui.settle();
    ui.click("Cancel");
    EXPECT_FALSE(state->dialog);
    EXPECT_FALSE(late_sender.send(SupportedSize{1, 2})) << "nobody waits for the answer any more";
    ui.frame();
    EXPECT_FALSE(state->confirmation);
}

TEST_F(DialogWindow, AccessPathsBrowseAndCopy) {
    state->dialog = open_label_letter(*state->inventory, part(1, 1));
    ASSERT_TRUE(ui.shows("C:\\Mounts\\Data\\/Browse"));
    EXPECT_FALSE(ui.shows("\\\\?\\Volume{0a1b}\\/Browse"));
    ui.click("C:\\Mounts\\Data\\/Browse");
    EXPECT_EQ(host.opened, std::vector<std::string>{"C:\\Mounts\\Data\\"});
    ui.click("D:\\/Copy");
    EXPECT_STREQ(ImGui::GetClipboardText(), "D:\\");
    EXPECT_TRUE(state->dialog) << "browsing and copying keep the dialog open";

    ui.click(APPLY_CHANGES_LABEL);
    EXPECT_FALSE(state->confirmation) << "nothing edited";
    ui.click("lletter");
    ui.click("lletter/G:");
    ui.click(APPLY_CHANGES_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_TRUE(state->confirmation->warning);
    EXPECT_TRUE(has(state->confirmation->script, "-NewDriveLetter 'G'"));
}

TEST_F(DialogWindow, InformationCopiesItsRowsAndCloses) {
    state->dialog = open_partition_info(disk(1), part(1, 1));
    ui.click(COPY_TO_CLIPBOARD_TEXT);
    EXPECT_EQ(ImGui::GetClipboardText(), info_clipboard_text(partition_info_rows(part(1, 1))));
    EXPECT_TRUE(has(ImGui::GetClipboardText(), "Access path #3: \\\\?\\Volume{0a1b}\\\n"));
    ui.click("Close");
    EXPECT_FALSE(state->dialog);
    EXPECT_FALSE(state->confirmation);

    state->dialog = open_disk_info(disk(2));
    ui.click(COPY_TO_CLIPBOARD_TEXT);
    EXPECT_EQ(ImGui::GetClipboardText(), info_clipboard_text(disk_info_rows(disk(2))));
}

TEST_F(DialogWindow, EraseAdvancedAndRepairReachTheirConfirmations) {
    state->dialog = open_erase_disk(disk(1));
    ui.click("MBR");
    ui.click("Also initialize the disk as");
    ui.click("GPT");
    EXPECT_FALSE(record<EraseDiskDialog>().gpt) << "the style is disabled while not initialising";
    ui.click("Zero out the entire disk (takes much longer)");
    ui.click(ERASE_ACTION_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->typed_word, "ERASE");
    EXPECT_TRUE(has(state->confirmation->script, "Clear-DiskWithZeros"));
    EXPECT_FALSE(has(state->confirmation->script, "Step 'Initializing the disk...'"));
    ui.click("Cancel");  // the confirmation's
    EXPECT_FALSE(state->confirmation);

    state->dialog = open_advanced_options(disk(1), part(1, 1));
    ui.click("This partition is active (can be booted from) (MBR only)");
    EXPECT_FALSE(record<AdvancedOptionsDialog>().active) << "GPT disk";
    ui.click(APPLY_CHANGES_LABEL);
    EXPECT_FALSE(state->confirmation);
    ui.click("This partition is read only");
    ui.click(APPLY_CHANGES_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_TRUE(has(state->confirmation->script, "-IsReadOnly $true"));
    ui.click("Cancel");

    state->dialog = open_scan_repair('D');
    ui.click("Run an offline scan and fix on the volume");
    EXPECT_EQ(record<ScanRepairDialog>().mode, 2u);
    ui.click(REPAIR_ACTION_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->operation_title, "Checking volume D:");
    EXPECT_TRUE(has(state->confirmation->script, "-OfflineScanAndFix"));
}

}  // namespace
}  // namespace qm
