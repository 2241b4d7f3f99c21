// The Copy-a-disk page when the target already holds a copy of the source: the update offered
// next to starting over, the recorded pairs, why only starting over may be possible, and the
// update's confirmation; first as view logic, then in the whole window with stand-in services.
#include <gtest/gtest.h>

#include <memory>

#include "copy_disk_disks.h"
#include "engine/update_copy.h"
#include "pages/copy_disk_choices.h"
#include "pages/copy_disk_plan_view.h"
#include "pages/copy_disk_update_view.h"
#include "pages/copy_disk_view.h"
#include "support/fake_host.h"
#include "support/headless_window.h"

namespace qm {
namespace {

using test::GB;
using test::MB;

// The PC of the page's tests, with disk 3 holding the copy of disk 0 that a disk copy left:
// EFI, reserved, C:'s copy and the recovery partition.
Inventory pc_with_copy() {
    Inventory inv = test::pc_inventory();
    Disk& windows = inv.disks[0];
    windows.guid = "{7c0f4a2e-5b1d-4e8a-9c3f-2d6b8e1a4f70}";
    windows.serial = "0026_B768_5D25_0F85.";
    const char* source_guids[] = {"{10000000-0000-4000-8000-000000000001}", "",
                                  "{10000000-0000-4000-8000-000000000003}",
                                  "{10000000-0000-4000-8000-000000000004}"};
    for (std::size_t i = 0; i < windows.partitions.size(); ++i) windows.partitions[i].guid = source_guids[i];
    Disk& copy = inv.disks[3];
    copy.style = "GPT";
    copy.guid = "{11111111-2222-4333-8444-555555555555}";
    copy.serial = "ZFL4N7QK";
    copy.partitions = {test::partition(3, 1, 1, 260, GPT_TYPE_ESP, "FAT32"),
                       test::partition(3, 2, 261, 16, GPT_TYPE_MSR),
                       test::partition(3, 3, 277, 1906400, GPT_TYPE_BASIC, "NTFS", 98304),
                       test::partition(3, 4, 1906677, 1024, GPT_TYPE_RECOVERY, "NTFS", 650)};
    copy.partitions[2].label = "Windows";
    for (std::size_t i = 0; i < copy.partitions.size(); ++i) {
        copy.partitions[i].guid = "{20000000-0000-4000-8000-00000000000" + std::to_string(i + 1) + "}";
    }
    return inv;
}

RecordedPair pair_of(const Disk& source, const Disk& target, std::uint32_t number,
                     const char* role, const char* fs) {
    const Partition& s = *find_partition(source, number);
    const Partition& t = *find_partition(target, number);
    return {role, fs, {number, s.guid, s.offset, s.size}, {number, t.guid, t.offset, t.size}};
}

CopyRecord record_of(const Inventory& inv, bool complete = true) {
    const Disk& source = inv.disks[0];
    const Disk& target = inv.disks[3];
    CopyRecord r;
    r.date = "2026-12-14T20:42:03Z";
    r.time = *parse_utc_time(r.date);
    r.utc_offset_minutes = 60;
    r.complete = complete;
    r.source = disk_identity(source);
    r.target = disk_identity(target);
    r.pairs = {pair_of(source, target, 1, "efi", "FAT32"), pair_of(source, target, 3, "data", "NTFS"),
               pair_of(source, target, 4, "recovery", "NTFS")};
    return r;
}

// The page with disk 0 chosen as the source and disk 3 as the target.
CopyDiskState chosen(const Inventory& inv) {
    CopyDiskState state;
    choose_source(state, inv.disks[0]);
    choose_target(state, inv.disks[3]);
    return state;
}

TEST(CopyDiskUpdateView, OffersTheUpdateChosenUntilTheUserStartsOver) {
    const Inventory inv = pc_with_copy();
    const std::vector<CopyRecord> records = {record_of(inv)};
    CopyDiskState state = chosen(inv);
    const CopyRecordMatch match = copy_record_match(state, inv, records);
    ASSERT_TRUE(match.can_update()) << match.refusal.value_or("");
    EXPECT_TRUE(update_chosen(state, match));
    EXPECT_EQ(copy_step_hint(state, match), HINT_CHECK_UPDATE);
    EXPECT_EQ(last_copy_text(*match.record, 0, 3),
              "Disk 3 holds a copy of disk 0 from 14 December 2026 at 21:42.");

    state.start_over = true;
    EXPECT_FALSE(update_chosen(state, match));
    EXPECT_EQ(copy_step_hint(state, match), HINT_CHECK_PLAN);
    // Choosing the target again (or another source) goes back to the update.
    choose_target(state, inv.disks[3]);
    EXPECT_TRUE(update_chosen(state, match));
    state.start_over = true;
    choose_source(state, inv.disks[0]);
    EXPECT_FALSE(state.start_over);

    // Without a record, or with a record of another source, there is nothing to update.
    EXPECT_FALSE(copy_record_match(state, inv, {}).record);
    CopyDiskState other = state;
    choose_source(other, inv.disks[1]);
    choose_target(other, inv.disks[3]);
    EXPECT_FALSE(update_chosen(other, copy_record_match(other, inv, records)));
    CopyDiskState no_target;
    choose_source(no_target, inv.disks[0]);
    EXPECT_FALSE(copy_record_match(no_target, inv, records).record);
}

TEST(CopyDiskUpdateView, ShowsTheRecordedPairsAsTheyAreNow) {
    const Inventory inv = pc_with_copy();
    const CopyRecordMatch match = copy_record_match(chosen(inv), inv, {record_of(inv)});
    const std::vector<UpdatePairRow> rows = update_pair_rows(match, inv.disks[0], inv.disks[3]);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].from, "EFI system");
    EXPECT_EQ(rows[0].file_system, "FAT32");
    EXPECT_EQ(rows[1].from, "C: Windows");
    EXPECT_EQ(rows[1].to, "Windows");
    EXPECT_EQ(rows[1].file_system, "NTFS");
    EXPECT_EQ(rows[1].used, "96.0 GB");
    EXPECT_EQ(rows[2].from, "Recovery");
}

TEST(CopyDiskUpdateView, ARefusedUpdateLeavesOnlyStartOver) {
    Inventory inv = pc_with_copy();
    const std::vector<CopyRecord> records = {record_of(inv)};
    inv.disks[3].partitions[2].size -= 512 * MB;
    const CopyDiskState state = chosen(inv);
    const CopyRecordMatch match = copy_record_match(state, inv, records);
    ASSERT_TRUE(match.record);
    EXPECT_EQ(match.refusal.value_or(""), "Partition 3 of disk 3 has changed size since the last copy.");
    EXPECT_FALSE(update_chosen(state, match));
    EXPECT_EQ(copy_step_hint(state, match), HINT_CHECK_PLAN);
}

TEST(CopyDiskUpdateView, TheConfirmationNamesBothDisksAndSaysDeletionsFollow) {
    const Inventory inv = pc_with_copy();
    CopyDiskState state = chosen(inv);
    const CopyRecordMatch match = copy_record_match(state, inv, {record_of(inv)});
    const Confirmation c = update_confirmation(state, match, inv.disks[0], inv.disks[3]);
    EXPECT_EQ(c.title, "Update the copy?");
    ASSERT_EQ(c.body.size(), 2u);
    EXPECT_EQ(c.body[0], "You are about to update the copy on " + device_name(inv.disks[3]) +
                             " from " + device_name(inv.disks[0]) + ".");
    EXPECT_EQ(c.body[1], "Only files that changed since the last copy are copied, into the 3 "
                         "partitions it filled; nothing else on the target disk changes.");
    EXPECT_EQ(c.warning, std::optional<std::string>(UPDATE_DELETES_WARNING));
    // Nothing is erased: no word to type, and the button is not the red one.
    EXPECT_FALSE(c.typed_word);
    EXPECT_FALSE(c.danger);
    EXPECT_TRUE(confirm_enabled(c));
    EXPECT_EQ(c.confirm_label, "Update the copy");
    EXPECT_EQ(c.operation_title, update_copy_title(0, 3));

    // The operation is the engine's update of exactly the matched pairs, for the disks chosen.
    UpdateCopyRequest request;
    request.source_disk = 0;
    request.target_disk = 3;
    request.source_seen = disk_identity(inv.disks[0]);
    request.target_seen = disk_identity(inv.disks[3]);
    for (const MatchedPair& p : match.pairs) {
        request.pairs.push_back({p.source_partition, p.target_partition, p.source_seen,
                                 p.target_seen, p.role, p.fs, p.used});
    }
    EXPECT_EQ(c.script, update_copy_body(request));
    EXPECT_NE(c.script.find("TN = 3; Role = 'data'; Fs = 'NTFS'"), std::string::npos) << c.script;

    // The options travel, and without a snapshot of the running Windows the risk is said.
    state.snapshot = false;
    state.bootable = false;
    const Confirmation no_snap = update_confirmation(state, match, inv.disks[0], inv.disks[3]);
    request.snap = false;
    request.bootable = false;
    EXPECT_EQ(no_snap.script, update_copy_body(request));
    EXPECT_EQ(no_snap.warning.value_or(""),
              std::string(UPDATE_DELETES_WARNING) + "\n" + NO_SNAPSHOT_RISK);
}

class CopyDiskUpdateWindow : public ::testing::Test {
protected:
    void open(Inventory inventory, std::vector<CopyRecord> records) {
        host.copy_records = std::move(records);
        state = std::make_unique<AppState>(create_app_state(parse_start_options({}),
                                                            test::fake_services(host)));
        ui.state = state.get();
        ui.frame();
        host.finish_listing(std::move(inventory));
        ui.frame();
        ui.frame();
        ui.click("source/Disk 0  \xC2\xB7  NVMe System");
        ui.click("target/Disk 3  \xC2\xB7  ST2000DM008");
    }

    test::FakeHost host;
    test::HeadlessDriver ui;
    std::unique_ptr<AppState> state;
};

TEST_F(CopyDiskUpdateWindow, UpdateIsOfferedChosenAndStartedWithoutATypedWord) {
    const Inventory inv = pc_with_copy();
    open(inv, {record_of(inv)});
    // The records were read with the listing, once, not on every frame.
    EXPECT_EQ(host.copy_record_reads, 1);
    const CopyRecordMatch match = copy_record_match(state->copy_disk, *state->inventory, state->copy_records);
    EXPECT_TRUE(match.can_update()) << match.refusal.value_or("no record");
    EXPECT_TRUE(ui.shows(UPDATE_CHOICE_LABEL));
    EXPECT_TRUE(ui.shows(START_OVER_LABEL));
    EXPECT_TRUE(ui.shows(START_UPDATE_LABEL));
    EXPECT_FALSE(ui.shows(START_COPY_LABEL));
    EXPECT_FALSE(ui.shows(offset_field_label(1)));  // the pairs, not the editable plan
    EXPECT_FALSE(ui.shows(FULL_FORMAT_LABEL));

    // Start over shows the plan and the erasing copy; back to the update.
    ui.click(START_OVER_LABEL);
    EXPECT_TRUE(state->copy_disk.start_over);
    EXPECT_TRUE(ui.shows(offset_field_label(1)));
    EXPECT_TRUE(ui.shows(START_COPY_LABEL));
    EXPECT_FALSE(ui.shows(START_UPDATE_LABEL));
    ui.click(UPDATE_CHOICE_LABEL);
    EXPECT_FALSE(state->copy_disk.start_over);

    ui.click(START_UPDATE_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->title, "Update the copy?");
    EXPECT_FALSE(state->confirmation->typed_word);
    ui.click("Update the copy");
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].title, "Updating disk 3 from disk 0");
    EXPECT_NE(host.started[0].body.find("Update-Copy 0 3 $Pairs"), std::string::npos);
    EXPECT_EQ(host.copy_record_reads, 1);
}

TEST_F(CopyDiskUpdateWindow, ARemovedPartitionIsNamedAndOnlyStartOverRemains) {
    Inventory inv = pc_with_copy();
    const CopyRecord record = record_of(inv);
    inv.disks[3].partitions.pop_back();
    open(inv, {record});
    EXPECT_TRUE(ui.shows("last copy"));
    EXPECT_FALSE(ui.shows(UPDATE_CHOICE_LABEL));
    EXPECT_FALSE(ui.shows(START_UPDATE_LABEL));
    EXPECT_TRUE(ui.shows(START_COPY_LABEL));
    EXPECT_TRUE(ui.shows(offset_field_label(1)));
    const CopyRecordMatch match = copy_record_match(state->copy_disk, *state->inventory, state->copy_records);
    EXPECT_EQ(match.refusal.value_or(""), "Partition 4 of disk 3 has been removed since the last copy.");
}

}  // namespace
}  // namespace qm
