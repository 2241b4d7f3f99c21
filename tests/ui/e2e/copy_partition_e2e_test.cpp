// The Copy-a-partition page end to end: the real window, driven by input events, copies a
// partition of the simulated default machine through the real runner and pwsh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/disk_rules.h"
#include "pages/copy_partition_view.h"
#include "pages/disk_dropdown.h"
#include "sim_window.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// D: of the default machine declares 250 GB in use; the stick has 29 GB. Keep D:'s real files
// and 1 GB besides, so that the copy fits and runs in seconds.
constexpr const char* SMALL_D = ".disks[1].partitions[1].volume.extra_used = 1073741824";

class CopyPartitionOnDefaultMachine : public test::SimWindow {
protected:
    void choose_disk(const char* side, std::uint32_t disk) {
        ui.click(side);
        const Disk* listed = find_disk(*state->inventory, disk);
        ASSERT_TRUE(listed);
        ui.click(std::string(side) + "/" + disk_dropdown_entry(*listed));
    }
    void click_partition(const char* side, std::uint32_t disk, std::uint32_t partition) {
        ui.click(std::string(side) + "/" + map_block_probe_label(disk, partition, 0));
    }

    // The folder of the volume that has this drive letter on the machine now.
    fs::path volume_dir(const std::string& letter) const {
        const nlohmann::json now = machine_state();
        for (const auto& disk : now["disks"]) {
            for (const auto& partition : disk["partitions"]) {
                if (partition.value("DriveLetter", "") == letter && partition["volume"].is_object()) {
                    const fs::path dir = partition["volume"]["dir"].get<std::string>();
                    return dir.is_absolute() ? dir : fs::path(machine()) / dir;
                }
            }
        }
        return {};
    }
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(CopyPartitionOnDefaultMachine, CopiesDOntoTheFormattedStick) {
    start_window("default", SMALL_D);
    ASSERT_TRUE(state->inventory);
    ui.click("Copy a partition");
    ASSERT_EQ(state->page, Page::CopyPartition);
    const Partition* d = find_partition(*state->inventory, 1, 2);
    ASSERT_TRUE(d);
    const std::uint64_t d_used = used_bytes(*d);

    choose_disk(SOURCE_SIDE_ID, 1);
    click_partition(SOURCE_SIDE_ID, 1, 2);
    choose_disk(DEST_SIDE_ID, 2);
    click_partition(DEST_SIDE_ID, 2, 1);
    ASSERT_EQ(state->copy_partition.source_partition, 2u);
    ASSERT_EQ(state->copy_partition.dest_partition, 1u);

    ui.click(START_PARTITION_COPY_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->warning,
              "E: KINGSTON will be formatted as NTFS: everything on it will be erased.");
    ui.click("##typed_word");
    ui.type("ERASE");
    ui.click("Copy now");
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Partition 2 was copied to disk 2, partition 1.");
    EXPECT_EQ(state->operation->title, "Copying partition 2 to disk 2 partition 1");

    // The new listing shows the stick formatted like D: and holding what D: holds.
    const Partition* stick = find_partition(*state->inventory, 2, 1);
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->file_system, "NTFS");
    EXPECT_EQ(stick->label, "Data");
    EXPECT_EQ(used_bytes(*stick), d_used);

    const fs::path e = volume_dir("E");
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(read_file(e / "Documents/letters/landlord.txt"),
              "Dear Ms Walker,\nthe heating is fixed.\n");
    EXPECT_EQ(fs::file_size(e / "Photos/2024/beach.jpg"), 20480u);
    EXPECT_TRUE(fs::is_directory(e / "Music"));
    // Formatting first erased what the stick held.
    EXPECT_FALSE(fs::exists(e / "Installers/setup-notes.txt"));
    // The choices stay for another copy.
    EXPECT_EQ(state->copy_partition.source_partition, 2u);
    EXPECT_EQ(state->copy_partition.dest_partition, 1u);
}

}  // namespace
}  // namespace qm
