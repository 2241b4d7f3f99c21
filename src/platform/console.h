#pragma once
// What a console program needs of its console: whether its output goes to one (progress is then
// redrawn on one line), UTF-8 output, and the user's Ctrl+C.
#include <atomic>

namespace qm {

// True when standard output is a console (a terminal), not a file or a pipe.
bool stdout_is_console();

// Makes the console show UTF-8 text as such (Windows' consoles start in the OEM code page).
// Nothing elsewhere, nor when the output is redirected.
void use_utf8_console();

// From now on Ctrl+C (and Ctrl+Break, or SIGTERM on POSIX) no longer ends this process: it sets
// `flag` instead, which the program polls. The flag must outlive the process's last signal.
void catch_interrupt(std::atomic<bool>& flag);

}  // namespace qm
