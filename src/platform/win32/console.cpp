#include "platform/console.h"

#include <windows.h>

namespace qm {
namespace {

std::atomic<bool>* interrupt_flag = nullptr;

// Runs on a thread the system starts for the event. Returning TRUE keeps the process alive for
// Ctrl+C and Ctrl+Break; for closing the console the system ends the process after the handler
// returns whatever it says, so only the two keys are taken.
BOOL WINAPI on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (interrupt_flag) interrupt_flag->store(true);
    return TRUE;
}

}  // namespace

bool stdout_is_console() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void use_utf8_console() {
    if (stdout_is_console()) SetConsoleOutputCP(CP_UTF8);
}

void catch_interrupt(std::atomic<bool>& flag) {
    interrupt_flag = &flag;
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace qm
