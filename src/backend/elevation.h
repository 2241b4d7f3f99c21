#pragma once
// Restarting the application with administrator rights through the Windows consent prompt.
#include <string>

#include "common/result.h"

namespace qm {

// The script that starts `executable_path` elevated and prints "yes", or "no" when that failed or
// the user declined. The path is a quoted PowerShell literal, so a quote of any kind in it (in a
// user name, say) cannot end the literal, and it is never read as a wildcard pattern.
std::string elevation_script(const std::string& executable_path);

// Whether the script's run reports a started copy: output that contains "yes" anywhere.
bool elevation_succeeded(const Result<std::string>& run);

// Starts an elevated copy of the running executable, without arguments, and waits until the
// consent prompt has been answered. True when the copy was started: the caller then closes its
// window. Blocks the calling (UI) thread meanwhile.
bool restart_elevated();

}  // namespace qm
