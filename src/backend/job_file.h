#pragma once
// Job files: the composed job text with a UTF-8 byte order mark, so that Windows PowerShell 5.1
// reads it as UTF-8 and not in the ANSI code page. A job file exists only while its job runs.
#include <chrono>
#include <string>

#include "common/result.h"
#include "platform/files.h"

namespace qm {

// "job-<milliseconds since 1970 UTC>.ps1"; 0 for a clock before 1970.
std::string job_file_name(std::chrono::system_clock::time_point now);

// The bytes of a job file: EF BB BF, then the text.
std::string job_file_content(const std::string& job_text);

// A written job file, held (see HeldFile) until its job has ended.
struct JobFile {
    std::string path;
    HeldFile held;
};

// Writes (replacing) the job file for `job_text` in `folder`, named from the current time, and
// holds it. Returns it, or the system's error text.
Result<JobFile> write_job_file(const std::string& folder, const std::string& job_text);

}  // namespace qm
