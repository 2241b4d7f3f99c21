#pragma once
// The setup's command line: what to do (install or remove, with or without the wizard), where,
// and whether the wizard captures itself to an image file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::setup {

struct SetupOptions {
    bool silent = false;
    bool uninstall = false;
    std::optional<std::string> folder_argument;
    std::optional<std::string> screenshot_path;
};

// From the arguments, the program name first. No argument is an error; unknown ones are ignored.
SetupOptions parse_setup_arguments(const std::vector<std::string>& args);

// From the whole process command line, split by the C runtime's rules.
SetupOptions parse_setup_command_line(std::string_view command_line);

}  // namespace qm::setup
