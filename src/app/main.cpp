// Quillmoor's entry: reads the command line, then opens the window and runs it until it closes.
#include <string>
#include <vector>

#include "app/services.h"
#include "app/window_loop.h"
#include "backend/start_options.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    std::vector<std::string> args = qm::command_line_arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    return qm::run_window(qm::parse_start_options(args), qm::system_services());
}
