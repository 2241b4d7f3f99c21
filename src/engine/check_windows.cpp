#include "engine/check_windows.h"

#include "common/powershell_text.h"
#include "engine/job_kinds.h"
#include "engine/library_text.h"

namespace qm {

std::string windows_check_script(const std::string& log_folder) {
    std::string text = "$LogDir = " + quote_for_powershell(log_folder) + "\n";
    // Every library file but the administrator check, which would open a job's protected block
    // and stop without rights; the check reports the rights instead.
    for (const EngineScript& script : engine_scripts()) {
        if (script.name == "admin_check.ps1" || script.name == "trailer.ps1") continue;
        text += script.text;
    }
    text += engine_check_functions();
    text += "Write-WindowsCheck @(\n";
    for (const JobKindSample& sample : job_kind_samples()) {
        text += "  @{ Kind = " + quote_for_powershell(sample.kind) + "; Body = " +
                quote_for_powershell(sample.body) + " }\n";
    }
    text += ")\n";
    return text;
}

}  // namespace qm
