// The scheduled update's pure parts: the task's name and action, the texts, and the reading of
// the state query's reply, which comes from outside.
#include <gtest/gtest.h>

#include "engine/schedule_copy.h"
#include "engine/schedule_state.h"

namespace qm {
namespace {

DiskIdentity with_ids(const std::string& unique_id, const std::string& guid) {
    DiskIdentity d;
    d.unique_id = unique_id;
    d.guid = guid;
    return d;
}

TEST(ScheduleCopy, DisksAreNamedAsTheCommandLineTakesThem) {
    EXPECT_EQ(cli_disk_id(with_ids("\\\\?\\usbstor#disk", "{g}")), "\\\\?\\usbstor#disk");
    EXPECT_EQ(cli_disk_id(with_ids("", "{g}")), "{g}");
    EXPECT_EQ(cli_disk_id(with_ids("", "")), "");
}

TEST(ScheduleCopy, TaskNamesAreStableAndTellPairsApart) {
    const DiskIdentity a = with_ids("a", ""), b = with_ids("b", ""), c = with_ids("", "c");
    const std::string ab = schedule_task_name(a, b);
    EXPECT_EQ(ab, schedule_task_name(a, b));
    EXPECT_EQ(ab.rfind("Update copy ", 0), 0u);
    EXPECT_EQ(ab.size(), std::string("Update copy ").size() + 16);
    EXPECT_NE(ab, schedule_task_name(b, a));
    EXPECT_NE(ab, schedule_task_name(a, c));
    // Whatever an id holds, the name is only letters, digits and blanks.
    for (char ch : schedule_task_name(with_ids("x\\y:z*?\"<>|'", ""), b)) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)) || ch == ' ') << ch;
    }
}

TEST(ScheduleCopy, ActionPointsAtTheProgramBesideTheRunningOne) {
    struct Case {
        const char* folder;
        const char* execute;
    } cases[] = {
        {"C:\\Program Files\\Quillmoor", "C:\\Program Files\\Quillmoor\\quillmoor-cli.exe"},
        {"C:\\Quillmoor\\", "C:\\Quillmoor\\quillmoor-cli.exe"},
        {"/opt/quillmoor", "/opt/quillmoor/quillmoor-cli.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(schedule_action_execute(c.folder), c.execute) << c.folder;
    EXPECT_EQ(schedule_action_arguments(with_ids("\\\\?\\nvme#disk", ""), with_ids("", "{a b}")),
              "update-copy --source-id \\\\?\\nvme#disk --target-id \"{a b}\"");
}

TEST(ScheduleCopy, WhenTexts) {
    EXPECT_EQ(schedule_when_text(CopySchedule::Daily, 3, 5, 0), "Every day at 03:05");
    EXPECT_EQ(schedule_when_text(CopySchedule::Weekly, 22, 45, 6), "Every week on Saturday at 22:45");
    EXPECT_EQ(schedule_when_text(CopySchedule::Never, 3, 0, 0), "");
    // Out of range values are held to the last valid one, never written through.
    EXPECT_EQ(schedule_when_text(CopySchedule::Weekly, 99, 99, 9), "Every week on Saturday at 23:59");
}

TEST(ScheduleCopy, NeverRemovesTheTask) {
    ScheduleCopyRequest r;
    r.every = CopySchedule::Never;
    r.target_disk = 2;
    r.source = with_ids("a", "");
    r.target = with_ids("b", "");
    EXPECT_EQ(schedule_copy_body(r), unschedule_copy_body(0, 2, r.source, r.target));
    EXPECT_NE(schedule_copy_body(r).find("Unregister-ScheduledTask"), std::string::npos);
}

struct ReplyCase {
    const char* what;
    std::string reply;
    ScheduleState want;
};

ScheduleState registered(CopySchedule every, std::uint32_t hour, std::uint32_t minute, std::uint32_t weekday = 0) {
    ScheduleState s;
    s.registered = true;
    s.every = every;
    s.hour = hour;
    s.minute = minute;
    s.weekday = weekday;
    return s;
}

TEST(ScheduleState, RepliesAreRead) {
    ScheduleState ran = registered(CopySchedule::Weekly, 22, 45, 2);
    ran.next_run = "2026-12-15 22:45";
    ran.last_run = "2026-12-08 22:45";
    ran.last_result = 3;
    ran.log_file = "C:\\Users\\alex\\AppData\\Local\\Temp\\Quillmoor\\copy-1.log";
    ran.record_date = "2026-12-01T22:47:10Z";
    ran.record_complete = true;
    ScheduleState only_record;
    only_record.record_date = "2026-12-01T22:47:10Z";
    only_record.record_complete = false;
    ScheduleState never_ran = registered(CopySchedule::Daily, 3, 0);
    never_ran.next_run = "2026-12-15 03:00";
    const ReplyCase cases[] = {
        {"nothing", "", ScheduleState{}},
        {"a weekly task that ran",
         "TASK present\r\nWEEKLY 36\r\nAT 22:45\r\nNEXT 2026-12-15 22:45\r\nRESULT 3\r\nLAST 2026-12-08 22:45\r\n"
         "LOG C:\\Users\\alex\\AppData\\Local\\Temp\\Quillmoor\\copy-1.log\r\nRECORD 2026-12-01T22:47:10Z complete\r\n",
         ran},
        {"a daily task that has not run", "TASK present\nDAILY\nAT 03:00\nNEXT 2026-12-15 03:00\nRESULT 267011\n", never_ran},
        {"no task, only the record", "RECORD 2026-12-01T22:47:10Z incomplete\n", only_record},
        {"task facts without a task count for nothing", "DAILY\nAT 04:00\nRESULT 0\nLAST 2026-12-08 22:45\n", ScheduleState{}},
        {"values out of their form are left out",
         "TASK present\nDAILY\nAT 25:00\nNEXT tomorrow\nRESULT -1\nLAST 2026-12-08T22:45\nWEEKLY 0\nRECORD yesterday complete\n",
         registered(CopySchedule::Daily, 3, 0)},
        {"unknown lines are left out", "TASK present\nDAILY\nRUN rm -rf /\nAT 07:30\n", registered(CopySchedule::Daily, 7, 30)},
    };
    for (const ReplyCase& c : cases) {
        Result<ScheduleState> got = read_schedule_state_reply(Result<std::string>(c.reply));
        ASSERT_TRUE(got.ok()) << c.what << ": " << got.error();
        EXPECT_EQ(got.value(), c.want) << c.what;
    }
}

TEST(ScheduleState, ErrorsAreMessages) {
    EXPECT_EQ(read_schedule_state_reply(Result<std::string>("TASK present\nERR Access is denied.\n")).error(),
              "Access is denied.");
    EXPECT_EQ(read_schedule_state_reply(Result<std::string>(fail("PowerShell could not be started."))).error(),
              "PowerShell could not be started.");
}

}  // namespace
}  // namespace qm
