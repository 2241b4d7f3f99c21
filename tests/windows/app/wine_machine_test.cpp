// The Windows build's window end to end under Wine: its frame code driven by input events, its
// own listing and Win32 runner (CreateProcess, the job file, pipes, taskkill) against the
// simulated machine that sim/wine-machine bridges the prefix's powershell.exe to. The machine is
// the default one with the user "O'Hara Test", D: holding little, and robocopy slowed; what the
// machine holds afterwards is checked by wine_machine_test.sh.
#include <gtest/gtest.h>
#include <imgui.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/window_view.h"
#include "backend/script_runner.h"
#include "live_window.h"
#include "model/disk.h"
#include "pages/copy_partition_view.h"
#include "platform/system.h"
#include "platform/win32/wide.h"
#include "pages/disk_dropdown.h"
#include "ui/item_probe.h"

namespace qm {
namespace {

using Clock = std::chrono::steady_clock;

// The job files left in the log folder.
std::vector<std::string> job_files() {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(widen(join_path(log_folder(), "*.ps1")).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(narrow(found.cFileName));
    while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

class WindowUnderWine : public test::LiveWindow {
protected:
    void open(const char* page) {
        StartOptions options;
        options.page = page;
        start_live_window(options);
        ASSERT_TRUE(state->inventory) << state->listing_error.value_or("");
    }
};

TEST_F(WindowUnderWine, ListsTheSimulatedMachine) {
    open("disk");
    EXPECT_EQ(state->inventory->disks.size(), 5u);
    const StatusView status = status_view(false, state->listing_error, nullptr, Clock::now());
    EXPECT_EQ(status.text, "Ready");
    ui.click("Activity");
    EXPECT_EQ(state->page, Page::Activity);
    const auto& entries = state->log.entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const ActivityEntry& e) { return e.message == "Found 5 disks."; }));
    // The job files and logs live in the profile's temporary folder, whose path holds a blank and
    // an apostrophe.
    EXPECT_NE(log_folder().find("\\Users\\O'Hara Test\\AppData\\Local\\Temp\\Quillmoor"),
              std::string::npos)
        << log_folder();
}

TEST_F(WindowUnderWine, ChangesTheLabelOfDThroughTheRunner) {
    open("manage");
    ui.click("Disk 1  \xC2\xB7  Samsung SSD 870 EVO 1TB");
    ui.click(map_block_probe_label(1, 2, 0));
    ui.click("Set label, letter and paths");
    ASSERT_TRUE(state->dialog);
    ui.replace_text("llabel", "O'Hara's \"files\"");
    ui.key(ImGuiKey_Enter);
    ui.click("Apply changes");
    if (state->confirmation) ui.click("Apply changes");  // the confirmation's button
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Partition 2 was updated.");
    const Partition* d = find_partition(*state->inventory, 1, 2);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->label, "O'Hara's \"files\"");
    EXPECT_EQ(job_files(), std::vector<std::string>{});
}

TEST_F(WindowUnderWine, CancelEndsASlowCopy) {
    open("partition");
    for (const auto& [side, disk, partition] :
         {std::tuple{SOURCE_SIDE_ID, 1u, 2u}, std::tuple{DEST_SIDE_ID, 2u, 1u}}) {
        ui.click(side);
        ui.click(std::string(side) + "/" + disk_dropdown_entry(*find_disk(*state->inventory, disk)));
        ui.click(std::string(side) + "/" + map_block_probe_label(disk, partition, 0));
    }
    ui.click(START_PARTITION_COPY_LABEL);
    ASSERT_TRUE(state->confirmation);
    ui.click("##typed_word");
    ui.type("ERASE");
    ui.click("Copy now");
    ASSERT_TRUE(state->operation);

    // Cancel once the files are being copied (robocopy waits before each one).
    const Clock::time_point give_up = Clock::now() + std::chrono::minutes(3);
    while (state->operation->step_text.rfind("Copying partition", 0) != 0 &&
           !state->operation->result) {
        ASSERT_LT(Clock::now(), give_up) << "the copy did not start";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ui.frame();
    }
    ASSERT_FALSE(state->operation->result) << operation_message();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ui.frame();
    const Clock::time_point cancelled_at = Clock::now();
    ui.click("Cancel");
    while (!state->operation->result) {
        ASSERT_LT(Clock::now(), cancelled_at + std::chrono::minutes(1)) << "Cancel did not end the job";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ui.frame();
    }
    const double took = std::chrono::duration<double>(Clock::now() - cancelled_at).count();
    std::printf("Cancel under Wine: the job's tree ended %.2f s after the click\n", took);
    EXPECT_FALSE(state->operation->result->success);
    EXPECT_EQ(operation_message(), "The operation was cancelled.");
    EXPECT_EQ(job_files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qm
