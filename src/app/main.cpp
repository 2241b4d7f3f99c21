// Quillmoor's entry: reads the command line, answers --help or a page name no page has, runs
// --check-windows, or opens
// the window and runs it until it closes.
#include <cstdio>
#include <string>
#include <vector>

#include "app/check_windows_command.h"
#include "app/command_line.h"
#include "app/services.h"
#include "app/window_loop.h"
#include "backend/start_options.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    std::vector<std::string> args = qm::command_line_arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    const qm::StartOptions options = qm::parse_start_options(args);
    if (const std::optional<qm::CommandLineAnswer> answer = qm::answer_without_window(options)) {
        qm::attach_parent_console();
        std::fputs(answer->text.c_str(), answer->is_error ? stderr : stdout);
        std::fflush(answer->is_error ? stderr : stdout);
        return answer->exit_code;
    }
    if (options.check_windows) {
        qm::attach_parent_console();
        return qm::check_windows_command();
    }
    return qm::run_window(options, qm::system_services());
}
