// Keeping a copy up to date, end to end: the real window copies the simulated default machine's
// Windows disk onto its new 2 TB disk, files on C: change behind its back, and choosing the same
// two disks again offers the update, chosen already; started and confirmed, it brings the changes
// onto the copy and removes what was deleted from C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pages/copy_disk_update_view.h"
#include "pages/copy_disk_view.h"
#include "sim_window.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// On sim/machines/default.json: disk 0 is the NVMe disk Windows runs from, disk 3 the new RAW
// 2 TB disk.
constexpr const char* SOURCE_TILE = "source/Disk 0  \xC2\xB7  KINGSTON OM8PDP3512B-A01";
constexpr const char* TARGET_TILE = "target/Disk 3  \xC2\xB7  ST2000DM008-2FR102";

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class UpdateCopyOnDefaultMachine : public test::SimWindow {
protected:
    // The folder of the volume with this label on the disk with this serial number.
    fs::path volume_dir(const std::string& serial, const std::string& label) const {
        const nlohmann::json disk = disk_with_serial(serial);
        for (const nlohmann::json& p : disk.at("partitions")) {
            const auto v = p.find("volume");
            if (v != p.end() && v->is_object() && v->value("FileSystemLabel", "") == label) {
                return fs::path(machine()) / v->at("dir").get<std::string>();
            }
        }
        ADD_FAILURE() << "no volume " << label << " on " << serial;
        return {};
    }

    CopyRecordMatch match() const {
        return copy_record_match(state->copy_disk, *state->inventory, state->copy_records);
    }
};

TEST_F(UpdateCopyOnDefaultMachine, ChangedFilesReachTheCopyAndDeletedOnesLeaveIt) {
    start_window();
    const fs::path c = volume_dir("0026_B768_5D25_0F85.", "Windows");
    ASSERT_FALSE(c.empty());
    write_text(c / "Users/alex/Documents/old plans.txt", "Paint the shed.\n");
    ui.click(SOURCE_TILE);
    ui.click(TARGET_TILE);
    // A new disk holds no copy: only the erasing copy is there.
    EXPECT_FALSE(ui.shows(UPDATE_CHOICE_LABEL));
    ui.click(START_COPY_LABEL);
    ASSERT_TRUE(state->confirmation);
    ui.click("##typed_word");
    ui.type("ERASE");
    ui.click("Erase and copy");
    ASSERT_TRUE(wait_for_operation()) << operation_message();

    // Behind the program's back: a file changes, one is added, one is deleted on C:.
    const fs::path copy = volume_dir("ZFL4N7QK", "Windows");
    ASSERT_FALSE(copy.empty());
    ASSERT_EQ(read_text(copy / "Users/alex/Documents/notes.txt"), "Shopping: milk, bread, batteries.\n");
    ASSERT_EQ(read_text(copy / "Users/alex/Documents/old plans.txt"), "Paint the shed.\n");
    write_text(c / "Users/alex/Documents/notes.txt", "Shopping: milk, bread, batteries, stamps.\n");
    write_text(c / "Users/alex/Documents/letter.txt", "Dear Sam,\n");
    fs::remove(c / "Users/alex/Documents/old plans.txt");

    // The same two disks chosen again: the update is offered and chosen.
    ui.click(SOURCE_TILE);
    ui.click(TARGET_TILE);
    ASSERT_TRUE(match().can_update()) << match().refusal.value_or("no record of the copy");
    EXPECT_TRUE(ui.shows(UPDATE_CHOICE_LABEL));
    EXPECT_TRUE(ui.shows(START_OVER_LABEL));
    EXPECT_TRUE(update_chosen(state->copy_disk, match()));
    EXPECT_FALSE(ui.shows(START_COPY_LABEL));

    ui.click(START_UPDATE_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->title, "Update the copy?");
    EXPECT_FALSE(state->confirmation->typed_word);
    EXPECT_EQ(state->confirmation->warning.value_or(""), UPDATE_DELETES_WARNING);
    ui.click("Update the copy");
    ASSERT_TRUE(state->operation);
    EXPECT_EQ(state->operation->title, "Updating disk 3 from disk 0");
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message().rfind("Disk 3 was updated from disk 0", 0), 0u) << operation_message();

    // The copy holds C: as it is now, in the partitions it had.
    EXPECT_EQ(volume_dir("ZFL4N7QK", "Windows"), copy);
    EXPECT_EQ(read_text(copy / "Users/alex/Documents/notes.txt"),
              "Shopping: milk, bread, batteries, stamps.\n");
    EXPECT_EQ(read_text(copy / "Users/alex/Documents/letter.txt"), "Dear Sam,\n");
    EXPECT_FALSE(fs::exists(copy / "Users/alex/Documents/old plans.txt"));
    EXPECT_TRUE(fs::exists(copy / "Windows/System32/kernel32.dll"));
    // And the page offers the next update of the same copy.
    EXPECT_TRUE(match().can_update()) << match().refusal.value_or("no record of the copy");
}

}  // namespace
}  // namespace qm
