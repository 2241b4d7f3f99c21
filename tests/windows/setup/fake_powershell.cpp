// Stands in for powershell.exe where Wine has none worth the name: records each call's arguments
// in powershell-calls.txt beside itself (every argument followed by a line "--end--") and
// succeeds. Tests put it in the Wine prefix's system folder, where Windows keeps its own.
#include <fstream>

#include "platform/system.h"

int main(int argc, char** argv) {
    const auto self = qm::current_executable_path();
    if (!self) return 1;
    std::ofstream log(qm::join_path(qm::parent_folder(*self), "powershell-calls.txt"),
                      std::ios::binary | std::ios::app);
    const auto args = qm::command_line_arguments(argc, argv);
    for (std::size_t i = 1; i < args.size(); ++i) log << args[i] << "\n--end--\n";
    log << "--call--\n";
    return 0;
}
