#pragma once
// What the Copy a disk page shows about a scheduled update: the task's schedule, its next run and
// its last run's result, asked of Task Scheduler; the record of the copy (written by the copy and
// update jobs) and the last run's copy log in the log folder. Read-only, without administrator
// rights. The command and the reading of its reply are pure; a capture run runs it.
#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "engine/schedule_copy.h"

namespace qm {

// LastTaskResult values Task Scheduler reports besides the program's exit code ("Task Scheduler
// Error and Success Constants"; 0x80070002 is ERROR_FILE_NOT_FOUND as an HRESULT).
inline constexpr std::uint32_t TASK_HAS_NOT_RUN = 0x00041303;
inline constexpr std::uint32_t TASK_RUNNING = 0x00041301;
inline constexpr std::uint32_t TASK_PROGRAM_NOT_FOUND = 0x80070002;

struct ScheduleState {
    bool registered = false;
    CopySchedule every = CopySchedule::Never;
    std::uint32_t hour = 3;
    std::uint32_t minute = 0;
    std::uint32_t weekday = 0;       // the first day of a weekly trigger, 0 Sunday
    std::string next_run;            // local "yyyy-MM-dd HH:mm", "" when none is due
    std::string last_run;            // local "yyyy-MM-dd HH:mm", "" when it has not run
    std::optional<std::uint32_t> last_result;  // LastTaskResult, none when it has not run
    std::string record_date;         // the copy record's date (UTC, as written), "" when none
    std::optional<bool> record_complete;
    std::string log_file;            // the newest copy log written since the last run started

    bool operator==(const ScheduleState&) const = default;
};

// The command text. It prints one fact per line ("TASK present", "DAILY" or "WEEKLY <mask>",
// "AT HH:MM", "NEXT ...", "LAST ...", "RESULT n", "LOG path", "RECORD date complete"), or
// "ERR " and a message.
std::string schedule_state_command(const DiskIdentity& source, const DiskIdentity& target,
                                   const std::string& log_folder);

// Reads what running the command gave. Lines it does not know, and values not in their form,
// are left out: the reply comes from outside.
Result<ScheduleState> read_schedule_state_reply(const Result<std::string>& reply);

}  // namespace qm
