#pragma once
// "--check-windows": "Check this PC" without a window, for a user to attach to a bug report.
#include <string>

namespace qm {

// "check-windows-<milliseconds since 1970 UTC>.txt"
std::string check_report_file_name(long long milliseconds);

// Runs the check, prints the report to standard output and writes it into the log folder (the
// file's path on the last line). Exit code 0 when this Windows has everything, 1 otherwise.
int check_windows_command();

}  // namespace qm
