#include <gtest/gtest.h>

#include <regex>

#include "backend/activity_log.h"

namespace qm {
namespace {

TEST(ActivityLog, FullLogDropsTheOldestThousandOnTheNextAppend) {
    ActivityLog log;
    for (int i = 0; i < 5000; ++i) log.append({"10:00:00", std::to_string(i), EntryKind::Info});
    ASSERT_EQ(log.size(), 5000u);
    EXPECT_EQ(log.entries().front().message, "0");

    log.append({"10:00:01", "5000", EntryKind::Error});
    ASSERT_EQ(log.size(), 4001u);
    EXPECT_EQ(log.entries().front().message, "1000");
    EXPECT_EQ(log.entries().back().message, "5000");
    EXPECT_EQ(log.entries().back().kind, EntryKind::Error);

    // It then grows again to 5,000 before the next trim, and never beyond.
    for (int i = 5001; i < 6000; ++i) log.append({"10:00:02", std::to_string(i), EntryKind::Info});
    EXPECT_EQ(log.size(), 5000u);
    log.append({"10:00:03", "6000", EntryKind::Info});
    EXPECT_EQ(log.size(), 4001u);
    EXPECT_EQ(log.entries().front().message, "2000");
}

TEST(ActivityLog, AddStampsTheLocalTime) {
    ActivityLog log;
    log.add(EntryKind::Warning, "The operation was cancelled.");
    ASSERT_EQ(log.size(), 1u);
    const ActivityEntry& entry = log.entries()[0];
    EXPECT_EQ(entry.kind, EntryKind::Warning);
    EXPECT_EQ(entry.message, "The operation was cancelled.");
    EXPECT_TRUE(std::regex_match(entry.time, std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")))
        << entry.time;
}

TEST(EntryKind, KeepsItsNumbers) {
    EXPECT_EQ(static_cast<int>(EntryKind::Info), 0);
    EXPECT_EQ(static_cast<int>(EntryKind::Success), 1);
    EXPECT_EQ(static_cast<int>(EntryKind::Warning), 2);
    EXPECT_EQ(static_cast<int>(EntryKind::Error), 3);
}

}  // namespace
}  // namespace qm
