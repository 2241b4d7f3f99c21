#include "backend/inventory/windows_check_run.h"

#include <chrono>

#include "backend/inventory/list_disks.h"
#include "backend/job_file.h"
#include "backend/script_runner.h"
#include "common/powershell_text.h"
#include "engine/check_windows.h"
#include "platform/files.h"

namespace qm {

WindowsCheck run_windows_check() {
    WindowsCheck check;
    const auto started = std::chrono::steady_clock::now();
    const Result<Inventory> inventory = list_disks();
    check.listing_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (inventory) {
        check.disk_count = inventory->disks.size();
    } else {
        check.listing_error = inventory.error();
    }

    // The script carries every kind of job's body, far more than a command line holds, so it
    // goes into a file like a job's and the command line only runs that file.
    const std::string folder = log_folder();
    Result<JobFile> file = write_job_file(folder, windows_check_script(folder));
    if (!file) {
        check.error = file.error();
        return check;
    }
    const Result<std::string> output = run_script_capture("& " + quote_for_powershell(file->path));
    file->held.release();
    (void)delete_file(file->path);  // a leftover in the log folder does no harm
    if (!output) {
        check.error = output.error().empty() ? "PowerShell ended without a word." : output.error();
        return check;
    }
    read_windows_check(*output, check);
    return check;
}

}  // namespace qm
