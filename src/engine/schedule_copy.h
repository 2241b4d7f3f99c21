#pragma once
// Keeping a copied disk up to date on a schedule: a Windows scheduled task that runs the command
// line program's update-copy for one source and target, both named by identity (a disk's number
// can change from one start of Windows to the next; its identity does not). The task runs as the
// user who set it up, whether that user is logged on or not, with highest privileges, so that
// the update finds the user's record of the copy. These builders are pure; the jobs run them.
#include <cstdint>
#include <string>

#include "model/identity.h"

namespace qm {

enum class CopySchedule { Never, Daily, Weekly };

struct ScheduleCopyRequest {
    std::uint32_t source_disk = 0;   // numbers only for the texts a user reads
    std::uint32_t target_disk = 0;
    DiskIdentity source;
    DiskIdentity target;
    CopySchedule every = CopySchedule::Daily;
    std::uint32_t hour = 3;          // 0..23, local time
    std::uint32_t minute = 0;        // 0..59
    std::uint32_t weekday = 0;       // 0 Sunday .. 6 Saturday; for Weekly
    std::string program_folder;      // the folder of the running program (Windows path)
};

// Task Scheduler folder of every task the program registers.
inline constexpr const char* SCHEDULE_TASK_PATH = "\\Quillmoor\\";
inline constexpr const char* CLI_PROGRAM_NAME = "quillmoor-cli.exe";

// How the command line program names a disk: its unique id, else its GUID; "" when it has
// neither (such a disk can't be kept up to date on a schedule).
std::string cli_disk_id(const DiskIdentity& disk);

// "Update copy " and 16 hex digits of a hash over both ids: the same pair always gives the same
// task, and no id text, whatever it holds, reaches the name.
std::string schedule_task_name(const DiskIdentity& source, const DiskIdentity& target);

// The action: the command line program beside the running one, and its arguments, each quoted
// by the Windows rules that the program's C runtime will split them with.
std::string schedule_action_execute(const std::string& program_folder);
std::string schedule_action_arguments(const DiskIdentity& source, const DiskIdentity& target);

// "Every day at 03:00", "Every week on Sunday at 03:00"; "" for Never.
std::string schedule_when_text(CopySchedule every, std::uint32_t hour, std::uint32_t minute,
                               std::uint32_t weekday);
std::string weekday_name(std::uint32_t weekday);  // "Sunday" .. "Saturday"

// The job that registers (or replaces) the task, and the one that removes it.
std::string schedule_copy_title(const ScheduleCopyRequest& request);
std::string schedule_copy_body(const ScheduleCopyRequest& request);
std::string unschedule_copy_title(std::uint32_t target_disk);
std::string unschedule_copy_body(std::uint32_t source_disk, std::uint32_t target_disk,
                                 const DiskIdentity& source, const DiskIdentity& target);

}  // namespace qm
