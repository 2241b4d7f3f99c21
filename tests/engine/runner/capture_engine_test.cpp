// run_script_capture, the elevated restart and open_in_explorer against the stand-in host.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "backend/elevation.h"
#include "backend/script_runner.h"
#include "common/powershell_text.h"
#include "sim_machine.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

class CaptureOnMachine : public test::OnSimMachine {};

TEST_F(CaptureOnMachine, OutputIsReturnedAsItIs) {
    // Non-ASCII text comes back as UTF-8; surrounding blanks are kept.
    const Result<std::string> out = run_script_capture(
        "Write-Output " + quote_for_powershell("  Donn\xC3\xA9" "es \xE2\x80\x99quoted\xE2\x80\x99") +
        "\n[Console]::Error.WriteLine('noise')");
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(*out, "  Donn\xC3\xA9" "es \xE2\x80\x99quoted\xE2\x80\x99\n");

    const Result<std::string> nothing = run_script_capture("$null = 1");
    ASSERT_TRUE(nothing.ok()) << nothing.error();
    EXPECT_EQ(*nothing, "");
}

TEST_F(CaptureOnMachine, ErrorIsTheReadableMessageNotClixml) {
    const Result<std::string> out =
        run_script_capture("Write-Error 'Disk 9 was not found: <none> & \"gone\"'; exit 3");
    ASSERT_FALSE(out.ok());
    const std::string& error = out.error();
    EXPECT_NE(error.find("Disk 9 was not found: <none> & \"gone\""), std::string::npos) << error;
    for (const char* raw : {"CLIXML", "<Objs", "_x000", "&lt;", "\x1B"}) {
        EXPECT_EQ(error.find(raw), std::string::npos) << raw << " in: " << error;
    }
    EXPECT_EQ(error, std::string(trim(error)));

    // A silent failure gives an empty error.
    const Result<std::string> silent = run_script_capture("exit 2");
    ASSERT_FALSE(silent.ok());
    EXPECT_EQ(silent.error(), "");
}

TEST_F(CaptureOnMachine, PowerShellThatCannotStartIsAnError) {
    const std::optional<std::string> path = get_env("PATH");
    set_env("PATH", (scratch() / "empty").string());
    set_env("windir", std::nullopt);
    const Result<std::string> out = run_script_capture("'x'");
    set_env("PATH", path);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error().rfind("PowerShell could not be started: ", 0), 0u) << out.error();
}

// The elevation script with the process start replaced by `replacement`.
std::string elevation_script_starting(const std::string& path, const std::string& replacement) {
    std::string script = elevation_script(path);
    const std::string start = "[void][System.Diagnostics.Process]::Start($si)";
    const std::size_t at = script.find(start);
    EXPECT_NE(at, std::string::npos) << script;
    if (at != std::string::npos) script.replace(at, start.size(), replacement);
    return script;
}

TEST_F(CaptureOnMachine, ElevationScriptPassesThePathAsOneLiteral) {
    // The start reports what it was given, so that paths with every kind of single quote and with
    // PowerShell syntax are shown to arrive unchanged.
    const std::string report =
        "[Console]::Out.WriteLine('start ' + [Convert]::ToBase64String("
        "[Text.Encoding]::UTF8.GetBytes($si.FileName)) + ' ' + $si.Verb + ' ' + $si.UseShellExecute)";
    const std::vector<std::string> paths = {
        "C:\\Users\\O'Brien\\AppData\\Local\\Programs\\Quillmoor\\Quillmoor.exe",
        "C:\\Users\\Zo\xE2\x80\x98" "e\\Quillmoor.exe",
        "C:\\Users\\Zo\xE2\x80\x99" "e\\Quillmoor.exe",
        "C:\\Users\\Zo\xE2\x80\x9A" "e\\Quillmoor.exe",
        "C:\\Users\\Zo\xE2\x80\x9B" "e\\Quillmoor.exe",
        "C:\\Users\\x'; exit 9; '\\$(exit 8)\\Quillmoor.exe",
        "C:\\Users\\Ann [Work]\\*?`[1]\\Quillmoor.exe",
    };
    // One PowerShell run for all of them: each script is a statement of its own.
    std::string script;
    std::string expected;
    for (const std::string& path : paths) {
        script += elevation_script_starting(path, report) + "\n";
        expected += "start " + base64_encode(path) + " runas True\nyes\n";
    }
    const Result<std::string> out = run_script_capture(script);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(*out, expected);
}

TEST_F(CaptureOnMachine, ElevationStartsTheProgramAtItsPathAndNeverADecoyItsNameMatches) {
    // Wildcard characters in folder names, each beside a decoy that the path matches as a pattern:
    // "br[1]" matches "br1", "a*b?c" matches "aXbYc". Linux knows no runas verb, so the verb is
    // left out here and the programs really start; each writes its folder's name to a record.
    const std::filesystem::path root = scratch() / "elevation";
    const std::filesystem::path record = root / "started.txt";
    const std::vector<std::pair<std::string, std::string>> folders = {
        {"br[1]", "br1"}, {"Ann [Work]", "Ann W"}, {"a*b?c", "aXbYc"}, {"[x]y", "xy"}};
    for (const auto& [real, decoy] : folders) {
        for (const std::string& folder : {real, decoy}) {
            std::filesystem::create_directories(root / folder);
            const std::filesystem::path program = root / folder / "Quillmoor.exe";
            std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' '" << folder << "' >> '"
                                   << record.string() << "'\n";
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        }
    }
    for (const auto& [real, decoy] : folders) {
        SCOPED_TRACE(real);
        std::filesystem::remove(record);
        std::string script = elevation_script_starting(
            (root / real / "Quillmoor.exe").string(),
            "$p = [System.Diagnostics.Process]::Start($si); $p.WaitForExit()");
        const std::string verb = "$si.Verb = 'runas'; ";
        ASSERT_NE(script.find(verb), std::string::npos) << script;
        script.erase(script.find(verb), verb.size());
        const Result<std::string> out = run_script_capture(script);
        ASSERT_TRUE(out.ok()) << out.error();
        EXPECT_EQ(*out, "yes\n");
        std::ifstream in(record);
        std::stringstream started;
        started << in.rdbuf();
        EXPECT_EQ(started.str(), real + "\n") << "decoy: " << decoy;
    }
}

TEST_F(CaptureOnMachine, RestartReportsFailureWhenTheCopyDoesNotStart) {
    // .NET on Linux knows no runas verb and refuses, as Windows does when the user declines the
    // prompt: the script prints "no".
    const Result<std::string> out = run_script_capture(elevation_script("/bin/true"));
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(*out, "no\n");
    EXPECT_FALSE(restart_elevated());
}

TEST_F(CaptureOnMachine, OpenInExplorerPassesThePathAlone) {
    const std::string path = "C:\\Users\\alex\\AppData\\Local\\Temp\\Quillmoor\\copy 1.log";
    open_in_explorer(path);
    // explorer.exe is not waited for; the stand-in records its arguments in the machine state.
    const std::string state_file = machine() + "/state.json";
    std::string state;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(state_file);
        std::stringstream all;
        all << in.rdbuf();
        state = all.str();
        if (state.find("\"explorer\"") != std::string::npos) break;
        std::this_thread::sleep_for(50ms);
    }
    Result<ToolOutput> args = start_hidden_tool(
        "jq", {"-c", ".records.explorer | map(.args)", state_file});
    ASSERT_TRUE(args.ok()) << args.error();
    EXPECT_EQ(args->out, "[[\"C:\\\\Users\\\\alex\\\\AppData\\\\Local\\\\Temp\\\\Quillmoor\\\\copy 1.log\"]]\n");
}

}  // namespace
}  // namespace qm
