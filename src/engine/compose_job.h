#pragma once
// The text of a job: the engine library, an operation body and the trailer, in one script.
#include <string>

namespace qm {

// "$LogDir = '<log folder>'", the engine library, the body, the trailer; line feeds only.
// The body runs inside the library's protected block, after the administrator check, and the
// trailer ends the job with exactly one DONE or ERROR line.
std::string compose_job_text(const std::string& log_folder, const std::string& body);

}  // namespace qm
