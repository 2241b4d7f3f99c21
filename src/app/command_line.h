#pragma once
// What the command line is answered with before a window opens: the options when asked for them,
// and a refusal of a page name that no page has.
#include <optional>
#include <string>

#include "backend/start_options.h"

namespace qm {

// The exit code of a command line the program refuses.
inline constexpr int COMMAND_LINE_EXIT_CODE = 2;

// Every option, what it takes, and the page names.
std::string usage_text();

struct CommandLineAnswer {
    int exit_code = 0;
    std::string text;        // printed before exiting
    bool is_error = false;   // to standard error instead of standard output
};

// Nothing when the window is to open.
std::optional<CommandLineAnswer> answer_without_window(const StartOptions& options);

}  // namespace qm
