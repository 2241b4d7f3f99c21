// The Windows command line: any line splits without a fault, and any list of arguments (the
// input cut at NUL bytes) quoted into a line splits back into exactly that list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/windows_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qm::split_command_line(text);

    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\0') {
            args.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    const std::string line = qm::build_command_line("C:\\Program Files\\Quillmoor\\Quillmoor.exe", args);
    const std::vector<std::string> back = qm::split_command_line(line);
    if (back.size() != args.size() + 1) std::abort();
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (back[i + 1] != args[i]) std::abort();
    }
    return 0;
}
