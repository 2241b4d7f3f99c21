#pragma once
// Every kind of job, each as one or more bodies built by the real builders from made-up requests
// with every option switched on, so that together they run every command a kind of job can run.
// "Check this PC" reports, per kind, whether Windows has what the bodies need; tests walk them.
#include <string>
#include <vector>

namespace qm {

struct JobKindSample {
    std::string kind;  // what a user calls it, e.g. "Copy a disk"
    std::string body;  // an operation body, for compose_job_text
};

// In a fixed order; a kind with several variants appears once per variant, consecutively.
const std::vector<JobKindSample>& job_kind_samples();

}  // namespace qm
