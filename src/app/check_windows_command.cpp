#include "app/check_windows_command.h"

#include <chrono>
#include <cstdio>

#include "backend/inventory/windows_check_run.h"
#include "backend/script_runner.h"
#include "platform/files.h"
#include "platform/system.h"

namespace qm {

std::string check_report_file_name(long long milliseconds) {
    return "check-windows-" + std::to_string(milliseconds < 0 ? 0 : milliseconds) + ".txt";
}

int check_windows_command() {
    const WindowsCheck check = run_windows_check();
    std::string report = windows_check_report(check);
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const std::string path = join_path(log_folder(), check_report_file_name(now));
    if (write_whole_file(path, report.data(), report.size()) == 0) {
        report += "\nThis report is also in " + path + "\n";
    }
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    return check.error.empty() && missing_count(check) == 0 ? 0 : 1;
}

}  // namespace qm
