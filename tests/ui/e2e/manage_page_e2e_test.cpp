// The Manage-disks page end to end: the real window, driven by input events, with the program's
// own listing and script runner against the simulated default machine. Each action ends with the
// engine's message, a new listing that shows the change, and the machine changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "model/disk.h"
#include "sim_window.h"
#include "ui/item_probe.h"

namespace qm {
namespace {

constexpr const char* SECOND_SSD = "Disk 1  \xC2\xB7  Samsung SSD 870 EVO 1TB";
constexpr const char* USB_STICK = "Disk 2  \xC2\xB7  Kingston DataTraveler 3.0";
constexpr const char* EMPTY_2TB = "Disk 3  \xC2\xB7  ST2000DM008-2FR102";

class ManagePageOnDefaultMachine : public test::SimWindow {
protected:
    void SetUp() override {
        StartOptions options;
        options.page = "manage";
        start_window("default", ".", options);
        ASSERT_TRUE(state->inventory);
        ASSERT_EQ(state->inventory->disks.size(), 5u);
    }

    const Disk& listed(std::uint32_t number) {
        const Disk* disk = find_disk(*state->inventory, number);
        EXPECT_TRUE(disk) << "disk " << number << " is not listed";
        static const Disk none;
        return disk ? *disk : none;
    }

    bool logged(const std::string& text) const {
        const auto& entries = state->log.entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const ActivityEntry& e) { return e.message == text; });
    }
};

TEST_F(ManagePageOnDefaultMachine, DeletesAPartitionOfTheSecondSsdAfterTheTypedWord) {
    ui.click(SECOND_SSD);
    ui.click("Disk 1 partition 2");
    ui.click("Delete partition");
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body.at(0),
              "Are you sure you want to delete Partition 2 (D: Data, NTFS, 931.5 GB) on "
              "Disk 1  \xC2\xB7  Samsung SSD 870 EVO 1TB  \xC2\xB7  931.5 GB  \xC2\xB7  serial ending 117K?");
    ui.click("##typed_word");
    ui.type("DELETE");
    ui.click("Delete partition");
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Partition 2 was deleted.");
    EXPECT_TRUE(logged("Deleting partition 2 of disk 1: Partition 2 was deleted."));

    // The new listing has only the reserved partition, and the map offers the freed space.
    ASSERT_EQ(listed(1).partitions.size(), 1u);
    EXPECT_FALSE(ui.shows("Disk 1 partition 2"));
    EXPECT_FALSE(ui.shows("sel_part")) << "the selection no longer matches a partition";
    EXPECT_TRUE(ui.shows(map_block_probe_label(1, std::nullopt, 17 * 1048576ULL)));
    const auto machine = machine_state();
    EXPECT_EQ(machine["disks"][1]["partitions"].size(), 1u);
}

TEST_F(ManagePageOnDefaultMachine, ConvertsTheEmpty2TbDiskToGpt) {
    ui.click(EMPTY_2TB);
    ui.click("Convert to GPT");
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->title, "Convert disk 3 to GPT?");
    ui.click("Convert to GPT");  // the modal's confirm button
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Disk 3 now uses GPT.");
    EXPECT_EQ(listed(3).style, "GPT");
    EXPECT_TRUE(ui.shows("Convert to MBR")) << "the page offers the way back";
    EXPECT_EQ(machine_state()["disks"][3]["PartitionStyle"], "GPT");
}

TEST_F(ManagePageOnDefaultMachine, EjectsTheUsbStick) {
    ui.click(USB_STICK);
    ui.click("Eject this disk");
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->title, "Eject disk 2?");
    ui.click("Eject");
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Disk 2 was ejected. You can now remove it safely.");
    EXPECT_EQ(listed(2).size, 0u);
    EXPECT_TRUE(listed(2).partitions.empty());
    const auto machine = machine_state();
    EXPECT_EQ(machine["disks"][2]["Size"], 0);
    EXPECT_FALSE(machine["records"]["shell_verbs"].empty());
}

TEST_F(ManagePageOnDefaultMachine, OptimizesC) {
    EXPECT_EQ(state->manage.disk, std::optional<std::uint32_t>(0)) << "the first disk is shown";
    ui.click("Disk 0 partition 3");
    ui.click("Optimize");
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->title, "Optimize C:?");
    const std::size_t listings_before = std::count_if(
        state->log.entries().begin(), state->log.entries().end(),
        [](const ActivityEntry& e) { return e.message == "Found 5 disks."; });
    ui.click("Optimize");  // the modal's confirm button
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Volume C: was optimized.");
    EXPECT_TRUE(logged("Invoking retrim on Windows (C:)...")) << "the SSD was trimmed";
    const std::size_t listings_after = std::count_if(
        state->log.entries().begin(), state->log.entries().end(),
        [](const ActivityEntry& e) { return e.message == "Found 5 disks."; });
    EXPECT_EQ(listings_after, listings_before + 1) << "a new listing followed";
    // The selection stays on C: through the reload.
    EXPECT_TRUE(ui.shows("sel_part"));
    EXPECT_EQ(state->manage.selection, MapSelection::of_partition(0, 3));
}

TEST_F(ManagePageOnDefaultMachine, TheSizeQueryAnswersOnItsWorker) {
    // The program's own service, as "Resize partition" starts it: one answer, never blocking.
    SupportedSizeReceiver receiver = system_services().start_size_query(1, 2);
    std::optional<Result<SupportedSize>> answer;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(answer = receiver.try_receive()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(answer) << "no answer came";
    ASSERT_TRUE(answer->ok()) << answer->error();
    const Partition& data = listed(1).partitions.at(1);
    EXPECT_GT((*answer)->min_bytes, 0u);
    EXPECT_LT((*answer)->min_bytes, data.size) << "D: has room to shrink";
    EXPECT_GE((*answer)->max_bytes, data.size);
    EXPECT_LT((*answer)->max_bytes, data.size + 2 * 1048576ULL) << "D: reaches the disk's end";
    EXPECT_FALSE(receiver.try_receive()) << "exactly one answer";
}

}  // namespace
}  // namespace qm
