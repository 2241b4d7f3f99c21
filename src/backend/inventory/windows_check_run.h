#pragma once
// Runs "Check this PC": one disk listing, timed, and the check script (engine/check_windows.h).
// Blocks for seconds: call it on a worker thread, or from the command line.
#include "backend/windows_check.h"

namespace qm {

WindowsCheck run_windows_check();

}  // namespace qm
