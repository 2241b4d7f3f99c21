#pragma once
// Runs a job from the command line as the window runs it: the same runner, the same events
// applied to an operation and an activity log, Ctrl+C as the window's Cancel (the job's whole
// process tree ends) followed by the same tidy-up. Prints as it goes.
#include <atomic>

#include "cli/cli_jobs.h"

namespace qm {

struct CliOutput {
    bool json = false;     // one JSON object per line
    bool console = false;  // text to a console: progress is redrawn on one line
};

// Returns the exit code: done, failed, or cancelled when `interrupted` was set before the job
// ended without success.
int run_cli_job(const CliJob& job, const CliOutput& output, const std::atomic<bool>& interrupted);

}  // namespace qm
