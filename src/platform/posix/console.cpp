#include "platform/console.h"

#include <csignal>
#include <unistd.h>

namespace qm {
namespace {

std::atomic<bool>* interrupt_flag = nullptr;

void on_signal(int) {
    // Only a lock-free atomic store is safe in a signal handler.
    if (interrupt_flag) interrupt_flag->store(true);
}

}  // namespace

bool stdout_is_console() { return ::isatty(STDOUT_FILENO) == 1; }

void use_utf8_console() {}

void catch_interrupt(std::atomic<bool>& flag) {
    interrupt_flag = &flag;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a blocking read or wait goes on; the program looks at the flag itself.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace qm
