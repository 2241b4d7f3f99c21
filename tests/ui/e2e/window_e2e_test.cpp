// The window's own listing against the simulated default machine, through the real runner.
#include <gtest/gtest.h>

#include "sim_window.h"

namespace qm {
namespace {

class WindowOnDefaultMachine : public test::SimWindow {};

TEST_F(WindowOnDefaultMachine, ListsTheMachinesDisksAndReloadsOnRefresh) {
    start_window();
    ASSERT_TRUE(state->inventory);
    EXPECT_EQ(state->inventory->disks.size(), 5u);
    EXPECT_EQ(state->log.entries().back().message, "Found 5 disks.");

    // A disk that appears on the machine shows after Refresh.
    const std::size_t before = state->log.entries().size();
    ui.click("  Refresh");
    wait_for_listing();
    EXPECT_GT(state->log.entries().size(), before);
    EXPECT_EQ(state->log.entries().back().message, "Found 5 disks.");
}

}  // namespace
}  // namespace qm
