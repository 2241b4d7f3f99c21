#include "setup_options.h"

#include "common/text.h"
#include "common/windows_args.h"

namespace qm::setup {

SetupOptions parse_setup_arguments(const std::vector<std::string>& args) {
    SetupOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // ascii_iequals compares lengths too, so "/Silent" and "-S" do not count.
        if (ascii_iequals(arg, "/S")) options.silent = true;
        if (ascii_iequals(arg, "/uninstall")) options.uninstall = true;
        if (!options.folder_argument && starts_with(arg, "/D=")) {
            // Quotes that survive the splitting (a quoted folder inside an argument) are dropped.
            std::string_view value = std::string_view(arg).substr(3);
            while (!value.empty() && value.front() == '"') value.remove_prefix(1);
            while (!value.empty() && value.back() == '"') value.remove_suffix(1);
            options.folder_argument = std::string(value);
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--screenshot") {
            if (i + 1 < args.size()) options.screenshot_path = args[i + 1];
            break;
        }
    }
    return options;
}

SetupOptions parse_setup_command_line(std::string_view command_line) {
    return parse_setup_arguments(split_command_line(command_line));
}

}  // namespace qm::setup
