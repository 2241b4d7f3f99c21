#include "engine/leftovers.h"

#include "common/powershell_text.h"

namespace qm {

std::string leftover_record_path(const std::string& job_path) {
    // The same name the job gives it (ChangeExtension of its own path).
    const std::string ps1 = ".ps1";
    std::string base = job_path;
    if (base.size() >= ps1.size() && base.compare(base.size() - ps1.size(), ps1.size(), ps1) == 0) {
        base.resize(base.size() - ps1.size());
    }
    return base + ".undo";
}

std::string leftovers_body(const std::string& record_path) {
    return "Remove-Leftovers " + quote_for_powershell(record_path) + "\n";
}

}  // namespace qm
