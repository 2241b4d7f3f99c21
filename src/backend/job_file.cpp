#include "backend/job_file.h"

#include "platform/files.h"
#include "platform/system.h"

namespace qm {

std::string job_file_name(std::chrono::system_clock::time_point now) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return "job-" + std::to_string(ms < 0 ? 0 : ms) + ".ps1";
}

std::string job_file_content(const std::string& job_text) { return "\xEF\xBB\xBF" + job_text; }

Result<JobFile> write_job_file(const std::string& folder, const std::string& job_text) {
    JobFile file;
    file.path = join_path(folder, job_file_name(std::chrono::system_clock::now()));
    const std::string content = job_file_content(job_text);
    if (const int error = write_held_file(file.path, content.data(), content.size(), file.held)) {
        return fail(system_error_text(error));
    }
    return file;
}

}  // namespace qm
