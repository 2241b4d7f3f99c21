// The Manage-disks page's rules without a window: which action is on, what a disabled one says,
// the texts of the selection and the confirmations the page starts by itself.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <variant>

#include "dialogs/dialog_view.h"
#include "engine/disk_ops.h"
#include "engine/partition_ops.h"
#include "pages/manage_actions.h"
#include "pages/manage_view.h"
#include "support/fake_host.h"
#include "support/manage_inventory.h"

namespace qm {
namespace {

using test::DISK1_FREE_OFFSET;
using test::DISK1_FREE_SIZE;
using test::GB;
using test::MB;

// Holds the expected state of one action button. ON and OFF both expect no tooltip; off(reason)
// expects a disabled button that explains why.
struct Expect {
    bool enabled;
    const char* tooltip;  // nullptr: no tooltip
};
constexpr Expect ON{true, nullptr};
constexpr Expect OFF{false, nullptr};
Expect off(const char* tooltip) { return {false, tooltip}; }

// With a null expected tooltip the view must have no tooltip at all; an empty string fails.
void expect_view(const ActionView& view, const Expect& expect, const std::string& where) {
    EXPECT_EQ(view.enabled, expect.enabled) << where;
    if (expect.tooltip) {
        EXPECT_EQ(view.tooltip, std::optional<std::string>(expect.tooltip)) << where;
    } else {
        EXPECT_EQ(view.tooltip, std::nullopt) << where;
    }
}

// The brace initializers in the case tables list the fields in this order: admin, running, disk,
// selection. {} means admin rights, no running operation, disk 1 and nothing selected.
struct Situation {
    bool admin = true;
    bool running = false;
    std::uint32_t disk = 1;
    MapSelection selection;
};

struct Fixture {
    Inventory inventory;
    ManagePageState page;
    // Each call rebuilds the inventory with the rights flag and clears the page, so the facts
    // reflect only this situation. Use the facts before the next call replaces what they were
    // built from.
    ManageFacts facts(const Situation& s) {
        inventory = test::manage_inventory(s.admin);
        page = {};
        // As the clicks on the picker and the map choose them: with what the user saw.
        page.disk = s.disk;
        // For a disk number that is not listed, disk_seen stays unset and no partition is looked
        // up.
        const Disk* disk = find_disk(inventory, s.disk);
        if (disk) page.disk_seen = seen_disk(*disk);
        page.selection = s.selection;
        // The partition is looked up on the shown disk by number only. For example, part(0, 3)
        // with disk 1 records disk 1's partition 3 as seen. The "a partition of another disk" case
        // still expects every action to be off.
        const Partition* p = disk && s.selection.kind == MapSelection::Kind::Partition
                                 ? find_partition(*disk, s.selection.partition)
                                 : nullptr;
        if (p) page.partition_seen = seen_partition(*disk, *p);
        return manage_facts(&inventory, s.running, false, page);
    }
};

MapSelection part(std::uint32_t disk, std::uint32_t number) {
    return MapSelection::of_partition(disk, number);
}
// The free extent of disk 1 in the test inventory, given as an offset and size rather than a
// partition.
MapSelection disk1_free() { return MapSelection::of_extent(DISK1_FREE_OFFSET, DISK1_FREE_SIZE); }

struct DiskCase {
    const char* name;
    Situation situation;
    const char* convert_label;
    // Index order is Disk information, Erase / initialize, Convert, Eject, as LabelsInOrder
    // checks.
    std::array<Expect, 4> expect;  // DISK_ACTIONS order
};

// Information is on in every case. A running operation outranks missing rights, as "running
// without rights" shows. Eject is off without a tooltip on disks 0, 2 and 3, and on for disks 1
// and 4.
TEST(ManageDiskActions, EnablingAndTooltips) {
    const char* admin = NEEDS_ADMIN_REASON;
    const char* wait = WAIT_FOR_OPERATION_REASON;
    const DiskCase cases[] = {
        {"no rights, data disk", {false, false, 1, {}}, "Convert to MBR",
         {ON, off(admin), off(CANNOT_CONVERT), OFF}},
        {"no rights, MSR-only disk", {false, false, 2, {}}, "Convert to MBR",
         {ON, off(admin), off(admin), OFF}},
        {"running, empty disk", {true, true, 3, {}}, "Convert to GPT",
         {ON, off(wait), off(wait), OFF}},
        {"running without rights names the operation", {false, true, 2, {}}, "Convert to MBR",
         {ON, off(wait), off(wait), OFF}},
        {"critical disk", {true, false, 0, {}}, "Convert to MBR",
         {ON, off(CRITICAL_DISK), off(CANNOT_CONVERT), OFF}},
        {"MSR-only disk without letters", {true, false, 2, {}}, "Convert to MBR",
         {ON, ON, ON, OFF}},
        {"data disk", {true, false, 1, {}}, "Convert to MBR",
         {ON, ON, off(CANNOT_CONVERT), ON}},
        {"empty RAW disk", {true, false, 3, {}}, "Convert to GPT", {ON, ON, ON, OFF}},
        {"MBR stick with a letter", {true, false, 4, {}}, "Convert to GPT",
         {ON, ON, off(CANNOT_CONVERT), ON}},
    };
    for (const DiskCase& c : cases) {
        Fixture f;
        const ManageFacts facts = f.facts(c.situation);
        for (std::size_t i = 0; i < 4; ++i) {
            expect_view(disk_action_view(DISK_ACTIONS[i], facts), c.expect[i],
                        std::string(c.name) + ", disk action " + std::to_string(i));
        }
        // The convert label depends only on the disk: disk 2 shows "Convert to MBR" both with and
        // without rights, and the RAW disk 3 shows "Convert to GPT".
        EXPECT_EQ(disk_action_view(DiskAction::Convert, facts).label, c.convert_label) << c.name;
    }
}

TEST(ManageDiskActions, LabelsInOrder) {
    Fixture f;
    // The default situation is admin, idle, disk 1 and nothing selected, so the convert label
    // reads "Convert to MBR".
    const ManageFacts facts = f.facts({});
    std::vector<std::string> labels;
    for (DiskAction a : DISK_ACTIONS) labels.push_back(disk_action_view(a, facts).label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Disk information", "Erase / initialize",
                                                "Convert to MBR", "Eject this disk"}));
}

struct PartitionCase {
    const char* name;
    Situation situation;
    // Index order: information, create, delete, format, resize, label/letter/paths, advanced,
    // scan, optimize, make bootable.
    std::array<Expect, 10> expect;  // PARTITION_ACTIONS order
};

// Worked reading of one row: a selected data partition turns Create off with SELECT_UNALLOCATED,
// since Create needs free space. Without a letter, Scan and Optimize say NEEDS_LETTER. Make
// bootable stays on without rights and while running, but only when a listed partition is
// selected.
TEST(ManagePartitionActions, EnablingAndTooltips) {
    const Expect admin = off(NEEDS_ADMIN_REASON);
    const Expect wait = off(WAIT_FOR_OPERATION_REASON);
    const Expect select = off(SELECT_PARTITION);
    const Expect free = off(SELECT_UNALLOCATED);
    const Expect data_only = off(DATA_ONLY_RESIZE);
    const Expect letter = off(NEEDS_LETTER);
    const Expect critical = off(CRITICAL_PARTITION);
    const Expect not_initialized = off(NOT_INITIALIZED_DISK);
    const PartitionCase cases[] = {
        {"no rights, data partition", {false, false, 1, part(1, 2)},
         {ON, admin, admin, admin, admin, admin, admin, admin, admin, ON}},
        {"running, data partition", {true, true, 1, part(1, 2)},
         {ON, wait, wait, wait, wait, wait, wait, wait, wait, ON}},
        {"running, free space", {true, true, 1, disk1_free()},
         {select, wait, wait, wait, wait, wait, wait, wait, wait, OFF}},
        {"data partition with a letter", {true, false, 1, part(1, 2)},
         {ON, free, ON, ON, ON, ON, ON, ON, ON, ON}},
        {"data partition without letter or file system", {true, false, 1, part(1, 3)},
         {ON, free, ON, ON, ON, select, ON, letter, letter, ON}},
        {"unallocated space", {true, false, 1, disk1_free()},
         {select, ON, select, select, data_only, select, select, letter, letter, OFF}},
        {"nothing selected", {true, false, 1, {}},
         {select, free, select, select, data_only, select, select, letter, letter, OFF}},
        // Windows' own partitions say why they can't be deleted or formatted.
        {"EFI partition", {true, false, 0, part(0, 1)},
         {ON, free, critical, critical, data_only, ON, ON, letter, letter, OFF}},
        {"system partition with Windows", {true, false, 0, part(0, 3)},
         {ON, free, critical, critical, ON, ON, ON, ON, ON, ON}},
        // A RAW disk has no partition table to create a partition in: initialize it first.
        {"the space of a RAW disk", {true, false, 3, MapSelection::of_extent(MB, 2000 * GB - 2 * MB)},
         {select, not_initialized, select, select, data_only, select, select, letter, letter, OFF}},
        {"Microsoft reserved partition", {true, false, 2, part(2, 1)},
         {ON, free, ON, ON, data_only, select, ON, letter, letter, OFF}},
        {"a partition of another disk", {true, false, 1, part(0, 3)},
         {select, free, select, select, data_only, select, select, letter, letter, OFF}},
        {"a partition number no longer listed", {true, false, 1, part(1, 9)},
         {select, free, select, select, data_only, select, select, letter, letter, OFF}},
        {"an extent that is no longer free", {true, false, 1, MapSelection::of_extent(17 * MB, GB)},
         {select, free, select, select, data_only, select, select, letter, letter, OFF}},
    };
    // Each failure message names the case and the action's own label, so a wrong label and a wrong
    // state both show up.
    for (const PartitionCase& c : cases) {
        Fixture f;
        const ManageFacts facts = f.facts(c.situation);
        for (std::size_t i = 0; i < 10; ++i) {
            const ActionView view = partition_action_view(PARTITION_ACTIONS[i], facts);
            expect_view(view, c.expect[i], std::string(c.name) + ", " + view.label);
        }
    }
}

TEST(ManagePartitionActions, LabelsInOrder) {
    Fixture f;
    const ManageFacts facts = f.facts({});
    std::vector<std::string> labels;
    // Labels come from the facts of disk 1 with nothing selected, so they do not depend on a
    // selection.
    for (PartitionAction a : PARTITION_ACTIONS) labels.push_back(partition_action_view(a, facts).label);
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "Partition information", "Create partition", "Delete partition",
                          "Format partition", "Resize partition", "Set label, letter and paths",
                          "Advanced options", "Scan and repair", "Optimize",
                          "Make partition bootable"}));
}

// Without a listing the facts report no disk, even though page.disk is 1. Every action is then
// refused with the rights reason.
TEST(ManageFacts, WithoutAListingNothingIsAllowed) {
    ManagePageState page;
    page.disk = 1;
    const ManageFacts facts = manage_facts(nullptr, false, false, page);
    EXPECT_FALSE(facts.allowed());
    EXPECT_EQ(facts.reason(), std::optional<std::string>(NEEDS_ADMIN_REASON));
    EXPECT_EQ(facts.disk, nullptr);
}

TEST(ManageDiskChoice, FirstListedDiskOnlyWhileNoneWasChosen) {
    ManagePageState page;
    Inventory empty;
    // With no disk listed, or no listing at all, the page stays without a disk.
    choose_first_disk(page, &empty);
    EXPECT_EQ(page.disk, std::nullopt) << "an empty list shows no disk";
    choose_first_disk(page, nullptr);
    EXPECT_EQ(page.disk, std::nullopt);

    Inventory inv = test::manage_inventory();
    // After erasing the front entry, disk 1 is listed first.
    inv.disks.erase(inv.disks.begin());  // the first listed disk is disk 1
    choose_first_disk(page, &inv);
    EXPECT_EQ(page.disk, std::optional<std::uint32_t>(1));

    // A listing without that disk keeps it: the page waits for it to come back.
    page.selection = part(1, 2);
    Inventory without = test::manage_inventory();
    // Entry 1 is disk 1, so this listing lacks the chosen disk.
    without.disks.erase(without.disks.begin() + 1);
    choose_first_disk(page, &without);
    EXPECT_EQ(page.disk, std::optional<std::uint32_t>(1));
    // While the disk is missing the facts have no disk, but the page keeps both its number and its
    // selection for when the disk returns.
    EXPECT_EQ(manage_facts(&without, false, false, page).disk, nullptr);
    EXPECT_EQ(page.selection, part(1, 2));
}

TEST(ManageDiskChoice, AnotherDiskClearsTheSelectionTheSameDiskKeepsIt) {
    const Inventory inv = test::manage_inventory();
    ManagePageState page;
    page.disk = 1;
    page.selection = part(1, 2);
    // disks[1] is the disk already shown, so the partition selection survives. disks[3] is a
    // different disk, so the selection is cleared.
    show_disk(page, inv.disks[1]);
    EXPECT_EQ(page.selection, part(1, 2));
    show_disk(page, inv.disks[3]);
    EXPECT_EQ(page.disk, std::optional<std::uint32_t>(3));
    EXPECT_TRUE(page.selection.is_none());
}

TEST(ManageSelectionTexts, StartsAtRoundsDownToWholeMegabytes) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 MB"}, {1048575, "0 MB"}, {1048576, "1 MB"}, {3 * MB - 1, "2 MB"}, {500 * GB, "512000 MB"}};
    for (const auto& [offset, text] : cases) {
        EXPECT_EQ(whole_mb_text(offset), text) << offset;
        Partition p = test::gpt_partition(1, 2, offset, GB, test::DATA_GUID);
        // Row 5 is "Starts at", the sixth of the seven grid rows listed in
        // GridRowsOfAFormattedAndAnEmptyPartition.
        EXPECT_EQ(selected_partition_rows(p)[5], (std::pair<std::string, std::string>("Starts at", text)));
    }
}

TEST(ManageSelectionTexts, FlagsInOrderAndEmptyWhenNoneIsSet) {
    struct Case {
        bool boot, system, active, hidden, read_only;
        const char* text;
    };
    // Set flags are joined with ", " in a fixed order: boot, system, active, hidden, read only. No
    // flags give an empty string, not a dash.
    const Case cases[] = {
        {false, false, false, false, false, ""},
        {true, true, true, true, true, "boot, system, active, hidden, read only"},
        {false, false, true, true, false, "active, hidden"},
        {false, false, false, false, true, "read only"},
        {false, true, false, false, false, "system"},
    };
    for (const Case& c : cases) {
        Partition p;
        p.is_boot = c.boot;
        p.is_system = c.system;
        p.is_active = c.active;
        p.is_hidden = c.hidden;
        p.is_read_only = c.read_only;
        EXPECT_EQ(partition_flags_text(p), c.text);
        // The flags text is always the last grid row.
        EXPECT_EQ(selected_partition_rows(p).back(),
                  (std::pair<std::string, std::string>("Flags", c.text)));
    }
}

TEST(ManageSelectionTexts, GridRowsOfAFormattedAndAnEmptyPartition) {
    const Inventory inv = test::manage_inventory();
    const PropertyGridRows data = selected_partition_rows(inv.disks[1].partitions[1]);
    // The partition cell puts two spaces before "(number N)". Size and free space use one decimal
    // in GB.
    EXPECT_EQ(data, (PropertyGridRows{{"Partition", "D: Data  (number 2)"},
                                      {"Type", "Data"},
                                      {"File system", "NTFS"},
                                      {"Size", "400.0 GB"},
                                      {"Free space", "150.0 GB"},
                                      {"Starts at", "17 MB"},
                                      {"Flags", ""}}));
    const PropertyGridRows blank = selected_partition_rows(inv.disks[1].partitions[2]);
    // Missing values show as "-". A partition without a volume gets "-" for free space rather than
    // "0".
    EXPECT_EQ(blank[2].second, "-") << "no file system";
    EXPECT_EQ(blank[4].second, "-") << "no volume, no free space";
    const PropertyGridRows msr = selected_partition_rows(inv.disks[2].partitions[0]);
    EXPECT_EQ(msr[1].second, "Microsoft reserved");
}

TEST(ManageSelectionTexts, UnallocatedLine) {
    // The start 512 MB + 1 byte is floored to "512 MB", while the size prints with one decimal as
    // "1.0 GB".
    EXPECT_EQ(unallocated_line(MapSelection::of_extent(512 * MB + 1, GB)),
              "Unallocated space (1.0 GB) starting at 512 MB");
}

// Each confirmation is built directly and checked field by field. Only delete is dangerous and
// requires typing "DELETE". The typed text always starts empty, and the script must equal the one
// the engine function builds for the same target.
TEST(ManageConfirmations, FieldsOfTheFourDirectConfirmations) {
    const Inventory inv = test::manage_inventory();
    struct Case {
        const char* name;
        Confirmation actual;
        const char* title;
        std::vector<std::string> body;
        std::optional<std::string> warning;
        bool danger;
        std::optional<std::string> word;
        const char* confirm;
        const char* operation;
        std::string script;
    };
    // The convert direction comes from the disk: disk 2 goes to MBR, and the RAW disk 3 goes to
    // GPT. Optimize built from a lowercase 'c' titles "C:" and must match the script built from
    // 'C'.
    const Case cases[] = {
        {"convert GPT to MBR", convert_confirmation(inv.disks[2], disk_identity(inv.disks[2])), "Convert disk 2 to MBR?",
         {"MBR can boot on older systems with BIOS firmware but has more limitations"},
         std::nullopt, false, std::nullopt, "Convert to MBR", "Converting disk 2 to MBR",
         convert_disk_script(2, DiskStyle::Mbr, disk_identity(inv.disks[2]))},
        {"convert RAW to GPT", convert_confirmation(inv.disks[3], disk_identity(inv.disks[3])), "Convert disk 3 to GPT?",
         {"GPT supports partitions larger than 2TB but can only be booted in UEFI systems"},
         std::nullopt, false, std::nullopt, "Convert to GPT", "Converting disk 3 to GPT",
         convert_disk_script(3, DiskStyle::Gpt, disk_identity(inv.disks[3]))},
        {"eject", eject_confirmation(inv.disks[4], disk_identity(inv.disks[4])), "Eject disk 4?",
         {"Close any files that are open on it first."}, std::nullopt, false, std::nullopt,
         "Eject", "Ejecting disk 4", eject_disk_script(4, {*DriveLetter::from('E')}, disk_identity(inv.disks[4]))},
        {"delete", delete_confirmation(inv.disks[1], inv.disks[1].partitions[1],
                             partition_identity(inv.disks[1], inv.disks[1].partitions[1])),
         "Delete partition?",
         {"Are you sure you want to delete Partition 2 (D: Data, NTFS, 400.0 GB) on Disk 1  \xC2\xB7  "
          "Data SSD  \xC2\xB7  1000.0 GB?"},
         std::string("Every file on it will be lost."), true, std::string("DELETE"),
         "Delete partition", "Deleting partition 2 of disk 1", delete_partition_script(1, 2, partition_identity(inv.disks[1], inv.disks[1].partitions[1]))},
        {"delete without file system",
         delete_confirmation(inv.disks[1], inv.disks[1].partitions[2],
                             partition_identity(inv.disks[1], inv.disks[1].partitions[2])),
         "Delete partition?",
         {"Are you sure you want to delete Partition 3 (100.0 GB) on Disk 1  \xC2\xB7  Data SSD  "
          "\xC2\xB7  1000.0 GB?"},
         std::string("Every file on it will be lost."), true, std::string("DELETE"),
         "Delete partition", "Deleting partition 3 of disk 1", delete_partition_script(1, 3, partition_identity(inv.disks[1], inv.disks[1].partitions[2]))},
        {"optimize", optimize_confirmation(*DriveLetter::from('c')), "Optimize C:?",
         {"This will optimize the storage volume associated with the selected partition. Volumes "
          "located in SSD disks are trimmed, and the ones located in spinning hard drives are "
          "defragged."},
         std::nullopt, false, std::nullopt, "Optimize", "Optimizing C:",
         optimize_volume_script(*DriveLetter::from('C'))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual.title, c.title) << c.name;
        EXPECT_EQ(c.actual.body, c.body) << c.name;
        EXPECT_EQ(c.actual.warning, c.warning) << c.name;
        EXPECT_EQ(c.actual.danger, c.danger) << c.name;
        EXPECT_EQ(c.actual.typed_word, c.word) << c.name;
        EXPECT_EQ(c.actual.typed, "") << c.name;
        EXPECT_EQ(c.actual.confirm_label, c.confirm) << c.name;
        EXPECT_EQ(c.actual.operation_title, c.operation) << c.name;
        EXPECT_EQ(c.actual.script, c.script) << c.name;
    }
}

// Giving partition 3 the letter 'g' makes the eject script name D then G: uppercase, and in
// partition order rather than letter order.
TEST(ManageConfirmations, EjectNamesEveryLetterOfTheDiskInPartitionOrder) {
    Inventory inv = test::manage_inventory();
    Disk& d1 = inv.disks[1];
    d1.partitions[2].letter = 'g';
    const Confirmation c = eject_confirmation(d1, disk_identity(d1));
    EXPECT_EQ(c.script, eject_disk_script(1, {*DriveLetter::from('D'), *DriveLetter::from('G')},
                                         disk_identity(d1)));
}

// Clicks on the actions: what they open, ask for, or lead to.
class ManageActionClicks : public ::testing::Test {
protected:
    // Every click gets fresh facts from the shared fixture.
    ManageFacts facts(const Situation& s) { return fixture.facts(s); }
    // run_partition_action and run_disk_action write into the dialog slot, the requests and the
    // starter, as the checks after each call read them.
    ManageTargets targets() { return ManageTargets{dialog, requests, starter}; }

    Fixture fixture;
    std::optional<DialogRecord> dialog;
    PageRequests requests;
    test::FakeHost host;
    // The fake host records each started size query in size_queries, and answer_size_query
    // delivers its reply.
    Services services = test::fake_services(host);
    SizeQueryStarter starter = services.start_size_query;
};

TEST_F(ManageActionClicks, CreateOpensTheDialogForTheSelectedExtent) {
    // The dialog takes its disk, offset and size from the selected free extent. size_mb is the
    // extent size floored to whole MB.
    run_partition_action(PartitionAction::Create, facts({true, false, 1, disk1_free()}), targets());
    ASSERT_TRUE(dialog && std::holds_alternative<CreatePartitionDialog>(*dialog));
    const auto& create = std::get<CreatePartitionDialog>(*dialog);
    EXPECT_EQ(create.disk, 1u);
    EXPECT_EQ(create.offset, DISK1_FREE_OFFSET);
    EXPECT_EQ(create.extent_size, DISK1_FREE_SIZE);
    EXPECT_EQ(create.size_mb, DISK1_FREE_SIZE / MB);
    EXPECT_EQ(create.free_letters.front(), 'F') << "C, D and E are in use";
}

TEST_F(ManageActionClicks, ResizeAsksForTheSizesAndHandsTheAnswerToTheDialog) {
    // Opening Resize starts exactly one size query, for disk 1 partition 2. The dialog shows the
    // current 400 GB as 409600 MB.
    run_partition_action(PartitionAction::Resize, facts({true, false, 1, part(1, 2)}), targets());
    ASSERT_TRUE(dialog && std::holds_alternative<ResizePartitionDialog>(*dialog));
    auto& resize = std::get<ResizePartitionDialog>(*dialog);
    EXPECT_EQ(host.size_queries, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}}));
    EXPECT_EQ(resize.current_size_mb, 400u * 1024);
    ASSERT_TRUE(resize.size_query);
    // try_receive yields nothing until the host answers, then yields the result once it arrives.
    EXPECT_FALSE(resize.size_query->try_receive()) << "nothing before Windows answers";
    host.answer_size_query(SupportedSize{GB, 600 * GB});
    const std::optional<Result<SupportedSize>> answer = resize.size_query->try_receive();
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ((*answer)->max_bytes, 600 * GB);
}

TEST_F(ManageActionClicks, EachDialogActionOpensItsRecordReplacingTheOpenOne) {
    // A disk information dialog is already open, so each action must replace the open record
    // rather than leave it.
    dialog = DiskInfoDialog{3};
    struct Case {
        PartitionAction action;
        // kind is the position of the dialog type among the DialogRecord alternatives, as reported
        // by std::variant::index().
        std::size_t kind;  // index in DialogRecord
    };
    const Case cases[] = {
        {PartitionAction::Information, 1}, {PartitionAction::Format, 4},
        {PartitionAction::LabelLetterPaths, 6}, {PartitionAction::Advanced, 7},
        {PartitionAction::ScanRepair, 8},
    };
    for (const Case& c : cases) {
        run_partition_action(c.action, facts({true, false, 1, part(1, 2)}), targets());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->index(), c.kind);
    }
    // The last dialog opened was Scan and repair, for partition 2 of disk 1, whose letter is D.
    EXPECT_EQ(std::get<ScanRepairDialog>(*dialog).letter, 'D');
    run_disk_action(DiskAction::Erase, facts({true, false, 1, {}}), targets());
    EXPECT_EQ(std::get<EraseDiskDialog>(*dialog).disk, 1u);
    // Information on disk 0 still opens without rights and while an operation runs.
    run_disk_action(DiskAction::Information, facts({false, true, 0, {}}), targets());
    EXPECT_EQ(std::get<DiskInfoDialog>(*dialog).disk, 0u) << "information needs no rights";
    // None of these dialog actions requests a confirmation.
    EXPECT_FALSE(requests.confirmation);
}

TEST_F(ManageActionClicks, ConfirmationsAndMakeBootable) {
    // Each confirmation request overwrites the previous one, so only the latest title is checked
    // after each click.
    run_partition_action(PartitionAction::Delete, facts({true, false, 1, part(1, 2)}), targets());
    ASSERT_TRUE(requests.confirmation);
    EXPECT_EQ(requests.confirmation->operation_title, "Deleting partition 2 of disk 1");
    run_partition_action(PartitionAction::Optimize, facts({true, false, 0, part(0, 3)}), targets());
    EXPECT_EQ(requests.confirmation->title, "Optimize C:?");
    run_disk_action(DiskAction::Convert, facts({true, false, 3, {}}), targets());
    EXPECT_EQ(requests.confirmation->title, "Convert disk 3 to GPT?");
    run_disk_action(DiskAction::Eject, facts({true, false, 4, {}}), targets());
    EXPECT_EQ(requests.confirmation->title, "Eject disk 4?");
    // Confirmations leave the dialog slot empty.
    EXPECT_FALSE(dialog);

    // Without rights, too.
    run_partition_action(PartitionAction::MakeBootable, facts({false, false, 1, part(1, 3)}),
                         targets());
    // Make bootable asks the page for a choice about disk 1 partition 3 instead of opening a
    // dialog.
    EXPECT_EQ(requests.make_bootable_choice, std::make_pair(std::uint32_t(1), std::uint32_t(3)));
}

// Every click here matches an off cell of the tables above. Examples: Delete on the critical EFI
// partition, Resize while running, Convert on data disk 1, and Eject on disk 2. Nothing opens,
// nothing is requested, and no size query starts.
TEST_F(ManageActionClicks, ActionsThatAreOffDoNothing) {
    run_partition_action(PartitionAction::Delete, facts({true, false, 0, part(0, 1)}), targets());
    run_partition_action(PartitionAction::Format, facts({false, false, 1, part(1, 2)}), targets());
    run_partition_action(PartitionAction::Resize, facts({true, true, 1, part(1, 2)}), targets());
    run_partition_action(PartitionAction::Create, facts({true, false, 1, {}}), targets());
    run_partition_action(PartitionAction::MakeBootable, facts({true, false, 0, part(0, 1)}), targets());
    run_disk_action(DiskAction::Erase, facts({true, false, 0, {}}), targets());
    run_disk_action(DiskAction::Convert, facts({true, false, 1, {}}), targets());
    run_disk_action(DiskAction::Eject, facts({true, false, 2, {}}), targets());
    EXPECT_FALSE(dialog);
    EXPECT_FALSE(requests.confirmation);
    EXPECT_FALSE(requests.make_bootable_choice);
    EXPECT_TRUE(host.size_queries.empty());
}

// Every change to a partition of the disk Windows runs from says so, beside what it says anyway;
// the same change on another disk does not.
TEST(ManageConfirmations, PartitionsOfTheWindowsDiskSaySo) {
    const Inventory inv = test::manage_inventory();
    // Entry 0 is the disk Windows runs from, and entry 1 is a data disk.
    const Disk& windows_disk = inv.disks[0];
    const Disk& data_disk = inv.disks[1];
    // Builds the four confirmations for one partition. The label and advanced dialogs each get one
    // changed field before their confirmation is built.
    auto confirmations = [&](const Disk& disk, const Partition& p) {
        LabelLetterDialog label = open_label_letter(inv, p);
        label.label = "Renamed";
        AdvancedOptionsDialog advanced = open_advanced_options(disk, p);
        advanced.hidden = !advanced.hidden;
        return std::vector<std::pair<const char*, Confirmation>>{
            {"delete", delete_confirmation(disk, p, partition_identity(disk, p))},
            {"format", format_confirmation(open_format_partition(inv, p))},
            {"label", label_letter_confirmation(label)},
            {"advanced", advanced_confirmation(advanced)},
        };
    };
    // The warnings these confirmations carry on a data disk.
    const std::map<std::string, std::optional<std::string>> plain = {
        {"delete", "Every file on it will be lost."},
        {"format", "Every file on it will be lost."},
        {"label", std::nullopt},
        {"advanced", std::nullopt},
    };
    // The recovery partition of disk 0: not critical, so every action is open on it.
    for (const auto& [name, c] : confirmations(windows_disk, windows_disk.partitions[3])) {
        const std::optional<std::string>& before = plain.at(name);
        // On the Windows disk, the extra warning follows the plain one after a newline, or stands
        // alone when there is no plain warning, as for label and advanced.
        EXPECT_EQ(c.warning, before ? *before + "\n" + WINDOWS_DISK_WARNING : WINDOWS_DISK_WARNING)
            << name;
    }
    for (const auto& [name, c] : confirmations(data_disk, data_disk.partitions[1])) {
        // The same partition actions on a data disk carry only the plain warning.
        EXPECT_EQ(c.warning, plain.at(name)) << name;
    }
}

}  // namespace
}  // namespace qm
