#include "backend/elevation.h"

#include "backend/script_runner.h"
#include "common/powershell_text.h"
#include "platform/system.h"

namespace qm {

std::string elevation_script(const std::string& executable_path) {
    return "try { Start-Process -FilePath " + quote_for_powershell(executable_path) +
           " -Verb RunAs -ErrorAction Stop; 'yes' } catch { 'no' }";
}

bool elevation_succeeded(const Result<std::string>& run) {
    return run.ok() && run->find("yes") != std::string::npos;
}

bool restart_elevated() {
    const Result<std::string> executable = current_executable_path();
    if (!executable) return false;
    return elevation_succeeded(run_script_capture(elevation_script(*executable)));
}

}  // namespace qm
