#pragma once
// The two tools the setup drives, powershell.exe and reg.exe, each started hidden and waited for.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace qm::setup {

// Runs one PowerShell command text. On exit code 0 its standard output (UTF-8, not trimmed);
// otherwise its trimmed standard error, or the start error.
Result<std::string> run_powershell(const std::string& command);

// True only when reg.exe started and ended with exit code 0.
bool run_reg(const std::vector<std::string>& args);

// The InstallLocation of the installed-apps entry; absent when the key or value is missing or
// reg.exe cannot be started. An error when the recorded folder cannot be read back faithfully:
// reg.exe writes in the console's code page, and a name that page cannot hold comes back with
// "?" in place of its letters, which is never the real folder.
Result<std::optional<std::string>> query_install_location();

// Reads reg.exe query's output, decoded to UTF-8 (invalid UTF-8 is replaced): the text after
// "REG_SZ" on the first line that has it, trimmed.
std::optional<std::string> install_location_from_reg_output(std::string_view output);

// The error for a recorded folder whose name came back with "?" in it; none for a sound one.
std::optional<std::string> unreadable_location_error(const std::string& location);

}  // namespace qm::setup
