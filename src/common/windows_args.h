#pragma once
// Windows command lines: building one from an argument vector, and splitting one the way the C
// runtime does. Both are pure so they can be checked on any system.
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One argument quoted so that the C runtime's splitting gives it back unchanged.
std::string quote_windows_argument(std::string_view arg);

// The program (quoted only when it holds blanks) followed by every argument, quoted as needed.
std::string build_command_line(std::string_view program, const std::vector<std::string>& args);

// Splits a command line into arguments; the program name is the first one.
std::vector<std::string> split_command_line(std::string_view line);

}  // namespace qm
