#include "setup_tools.h"

#include "common/product.h"
#include "common/text.h"
#include "platform/process.h"
#include "platform/system.h"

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

Result<std::optional<std::string>> query_install_location() {
    Result<ToolOutput> out =
        start_hidden_tool("reg.exe", {"query", UNINSTALL_KEY, "/v", "InstallLocation"});
    if (!out) return std::optional<std::string>();
    // The exit code says nothing useful here: a missing key prints nothing on standard output.
    std::optional<std::string> location =
        install_location_from_reg_output(decode_console_output(out->out));
    if (location) {
        if (std::optional<std::string> error = unreadable_location_error(*location)) return fail(*error);
    }
    return location;
}

std::optional<std::string> unreadable_location_error(const std::string& location) {
    // "?" is never part of a Windows path; here it stands for letters the code page lacked.
    if (location.find('?') == std::string::npos) return std::nullopt;
    return "The folder Quillmoor is installed in (" + location +
           ") could not be read back from Windows: its name holds characters this computer's "
           "console code page cannot show. Quillmoor was left as it is.";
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
