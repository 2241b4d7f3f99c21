#pragma once
// "Check this PC": the script that reports what this Windows is and whether it has everything
// each kind of job needs (engine/job_kinds.h). It changes nothing and needs no administrator
// rights; backend/windows_check reads its lines.
#include <string>

namespace qm {

// The engine library without its protected block, the check's functions, and the call that
// checks every kind of job. Too long for a command line: run it from a file.
std::string windows_check_script(const std::string& log_folder);

}  // namespace qm
