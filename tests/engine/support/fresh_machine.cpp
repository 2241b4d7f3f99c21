#include "fresh_machine.h"

#include "common/text.h"
#include "platform/process.h"
#include "platform/system.h"

namespace qm::test {
namespace {

const std::string SIM_DIR = QUILLMOOR_SIM_DIR;

void import_environment(const std::string& env_0) {
    for (std::size_t start = 0; start < env_0.size();) {
        std::size_t end = env_0.find('\0', start);
        if (end == std::string::npos) end = env_0.size();
        const std::string entry = env_0.substr(start, end - start);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos && eq > 0) {
            const std::string name = entry.substr(0, eq);
            if (name != "_" && name != "SHLVL" && name != "PWD" && name != "OLDPWD") {
                set_env(name, entry.substr(eq + 1));
            }
        }
        start = end + 1;
    }
}

}  // namespace

std::string make_sim_machine(const std::string& description, const std::string& machine_dir,
                             const std::string& jq_filter) {
    const std::string source = ends_with(description, ".json")
                                   ? description
                                   : SIM_DIR + "/machines/" + description + ".json";
    const std::string changed = machine_dir + ".description.json";
    Result<ToolOutput> made = start_hidden_tool(
        "bash", {"-c",
                 "jq \"$1\" \"$2\" > \"$3\" && \"$4/new-machine\" \"$3\" \"$5\" >/dev/null && "
                 ". \"$4/env.sh\" \"$5\" && env -0",
                 "make-machine", jq_filter, source, changed, SIM_DIR, machine_dir});
    if (!made) return made.error();
    if (made->exit_code != 0) return "making the machine failed: " + made->err;
    import_environment(made->out);
    set_env("QUILLMOOR_PWSH", std::string(QUILLMOOR_PWSH));
    // Programs are looked up where Windows keeps them first: the machine's own System32 wrappers
    // of the stand-ins, then sim/bin on PATH.
    const std::string found = find_program("powershell.exe").value_or("");
    if (parent_folder(found) != SIM_DIR + "/bin" && !starts_with(found, machine_dir + "/")) {
        return "powershell.exe does not resolve to a stand-in: " + found;
    }
    return "";
}

}  // namespace qm::test
