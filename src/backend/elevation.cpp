#include "backend/elevation.h"

#include "backend/script_runner.h"
#include "common/powershell_text.h"
#include "platform/system.h"

namespace qm {

// Start-Process reads -FilePath as a wildcard pattern: "C:\Users\Ann [Work]\..." matches nothing
// and "...\br[1]\Quillmoor.exe" can start "...\br1\Quillmoor.exe", another program, elevated.
// The shell's runas verb through .NET takes the path as it stands.
std::string elevation_script(const std::string& executable_path) {
    return "try { $si = New-Object System.Diagnostics.ProcessStartInfo; $si.FileName = " +
           quote_for_powershell(executable_path) +
           "; $si.UseShellExecute = $true; $si.Verb = 'runas'; "
           "[void][System.Diagnostics.Process]::Start($si); 'yes' } catch { 'no' }";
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
