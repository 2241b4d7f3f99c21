// Process helpers that are the same on every platform.
#include <thread>

#include "platform/process.h"

namespace qm {

std::string PipeReader::read_all() {
    std::string data;
    char buffer[65536];
    for (std::size_t n; (n = read(buffer, sizeof buffer)) > 0;) data.append(buffer, n);
    return data;
}

Result<ToolOutput> start_hidden_tool(const std::string& program,
                                     const std::vector<std::string>& args) {
    Result<ChildProcess> child = spawn_process(program, args);
    if (!child) return fail(child.error());
    ToolOutput output;
    // Standard error is drained on its own thread while this one drains standard output.
    std::thread err_reader([&] { output.err = child->stderr_pipe().read_all(); });
    output.out = child->stdout_pipe().read_all();
    err_reader.join();
    Result<std::uint32_t> code = child->wait();
    if (!code) return fail(code.error());
    output.exit_code = *code;
    return output;
}

}  // namespace qm
