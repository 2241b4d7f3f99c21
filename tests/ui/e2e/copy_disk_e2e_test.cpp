// The Copy-a-disk page end to end: the real window driven by input events copies the simulated
// default machine's Windows disk onto its new RAW 2 TB disk through the program's own runner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pages/copy_disk_view.h"
#include "sim_window.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// On sim/machines/default.json: disk 0 is the NVMe disk Windows runs from (EFI, reserved, C:,
// recovery), disk 3 the new RAW 2 TB disk.
constexpr const char* SOURCE_TILE = "source/Disk 0  \xC2\xB7  KINGSTON OM8PDP3512B-A01";
constexpr const char* TARGET_TILE = "target/Disk 3  \xC2\xB7  ST2000DM008-2FR102";

class CopyDiskOnDefaultMachine : public test::SimWindow {
protected:
    // Starts the copy of the plan as the page shows it and waits for the job and the listing
    // after it. Returns the plan that was started.
    LayoutPlan start_and_wait() {
        const LayoutPlan plan = state->copy_disk.plan;
        ui.click(START_COPY_LABEL);
        EXPECT_TRUE(state->confirmation);
        ui.click("##typed_word");
        ui.type("ERASE");
        ui.click("Erase and copy");
        EXPECT_TRUE(wait_for_operation()) << operation_message();
        return plan;
    }

    // The new listing shows the target with the planned partitions, and the copied Windows
    // partition holds the source's files.
    void expect_copied(const LayoutPlan& plan) {
        EXPECT_EQ(operation_message(), "Disk 0 was copied to disk 3.");
        ASSERT_TRUE(state->inventory);
        const Disk* target = find_disk(*state->inventory, 3);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->style, "GPT");
        ASSERT_EQ(target->partitions.size(), plan.size());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(target->partitions[i].offset, plan[i].offset_mb * BYTES_PER_MB) << "row " << i;
            EXPECT_EQ(target->partitions[i].size, plan[i].size_mb * BYTES_PER_MB) << "row " << i;
        }
        // The page keeps its choices and plans again for the disks as they are now.
        EXPECT_EQ(state->copy_disk.source, 0u);
        EXPECT_EQ(state->copy_disk.target, 3u);

        const nlohmann::json after = machine_state();
        const nlohmann::json* disk3 = nullptr;
        for (const nlohmann::json& d : after.at("disks")) {
            if (d.at("Number") == 3) disk3 = &d;
        }
        ASSERT_NE(disk3, nullptr);
        const nlohmann::json& windows = disk3->at("partitions").at(2).at("volume");
        EXPECT_EQ(windows.at("FileSystemLabel"), "Windows");
        const fs::path dir = fs::path(machine()) / windows.at("dir").get<std::string>();
        std::ifstream notes(dir / "Users/alex/Documents/notes.txt");
        std::stringstream text;
        text << notes.rdbuf();
        EXPECT_EQ(text.str(), "Shopping: milk, bread, batteries.\n");
        EXPECT_TRUE(fs::exists(dir / "Windows/System32/kernel32.dll"));
    }
};

TEST_F(CopyDiskOnDefaultMachine, CopiesTheWindowsDiskChosenByClicks) {
    start_window();
    ui.click(SOURCE_TILE);
    ui.click(TARGET_TILE);
    ASSERT_EQ(state->copy_disk.plan.size(), 4u);
    const LayoutPlan plan = start_and_wait();
    expect_copied(plan);
}

TEST_F(CopyDiskOnDefaultMachine, CopiesTheDisksNamedOnTheCommandLine) {
    StartOptions options;
    options.source = 0;
    options.target = 3;
    start_window("default", ".", options);
    EXPECT_EQ(state->copy_disk.source, 0u);
    EXPECT_EQ(state->copy_disk.target, 3u);
    ui.frame();
    ASSERT_EQ(state->copy_disk.plan.size(), 4u);
    const LayoutPlan plan = start_and_wait();
    expect_copied(plan);
}

}  // namespace
}  // namespace qm
