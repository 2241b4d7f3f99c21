#include "setup_tools.h"

#include "common/product.h"
#include "common/text.h"
#include "platform/process.h"

namespace qm::setup {

Result<std::string> run_powershell(const std::string& command) {
    Result<ToolOutput> out = start_hidden_tool(
        "powershell.exe",
        {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", command});
    if (!out) return fail(out.error());
    if (out->exit_code != 0) return fail(std::string(trim(decode_utf8_lossy(out->err))));
    return decode_utf8_lossy(out->out);
}

bool run_reg(const std::vector<std::string>& args) {
    Result<ToolOutput> out = start_hidden_tool("reg.exe", args);
    return out && out->exit_code == 0;
}

std::optional<std::string> query_install_location() {
    Result<ToolOutput> out =
        start_hidden_tool("reg.exe", {"query", UNINSTALL_KEY, "/v", "InstallLocation"});
    if (!out) return std::nullopt;
    // The exit code says nothing useful here: a missing key prints nothing on standard output.
    return install_location_from_reg_output(out->out);
}

std::optional<std::string> install_location_from_reg_output(std::string_view output) {
    const std::string text = decode_utf8_lossy(output);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const std::size_t at = line.find("REG_SZ"); at != std::string_view::npos) {
            return std::string(trim(line.substr(at + 6)));
        }
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace qm::setup
