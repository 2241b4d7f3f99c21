#pragma once
// "Check this PC" (About page) and "--check-windows" (command line): what this Windows is, and
// whether it has everything each kind of job needs. The reading of the check script's lines and
// the report a user copies into a bug report are pure; windows_check_run.h runs it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One thing a kind of job may use: a command, a parameter, a CIM class or method, or a tool.
struct CheckedNeed {
    std::string kind;  // the kind of job, e.g. "Copy a disk"
    std::string what;  // e.g. "Format-Volume -FileSystem", "diskpart.exe"
    bool found = false;
};

struct WindowsCheck {
    std::string product;   // "Windows 10 Pro"; empty when Windows did not say
    std::string edition;   // "Professional"
    std::string release;   // "22H2"
    std::string version;   // "10.0.19045.3803"
    std::string powershell;  // "5.1.19041.3803 (Desktop)"
    std::optional<bool> admin;
    std::optional<bool> storage_loads;
    std::string storage_error;
    std::optional<std::string> listing_error;  // absent: the listing worked
    std::size_t disk_count = 0;
    double listing_seconds = 0;
    std::vector<CheckedNeed> needs;  // in the order the kinds and their needs were checked
    std::string error;  // the check itself could not run: PowerShell's own message
};

// Reads the check script's lines (WINDOWS, POWERSHELL, ADMIN, STORAGE, NEED; fields split by
// tabs) into `check`. Lines it does not know are skipped.
void read_windows_check(std::string_view output, WindowsCheck& check);

// The kinds of job in the order they were checked.
std::vector<std::string> checked_kinds(const WindowsCheck& check);
std::size_t missing_count(const WindowsCheck& check);

// One line that sums the check up: "Everything Quillmoor needs is here." or "This Windows lacks
// 3 things Quillmoor needs." (or why the check could not run).
std::string check_summary(const WindowsCheck& check);

// The facts, one "Name: value" line each: Windows, PowerShell, administrator rights, Storage
// module, disk listing.
std::vector<std::string> check_fact_lines(const WindowsCheck& check);

// The whole report: title, facts, summary, then per kind of job each need with "found" or
// "MISSING". Line feeds only; ends with one.
std::string windows_check_report(const WindowsCheck& check);

}  // namespace qm
