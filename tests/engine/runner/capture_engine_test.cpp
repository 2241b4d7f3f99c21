// run_script_capture, the elevated restart and open_in_explorer against the stand-in host.
#include <chrono>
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

TEST_F(CaptureOnMachine, ElevationScriptPassesThePathAsOneLiteral) {
    // Start-Process is replaced by a function that reports what it was given, so that paths with
    // every kind of single quote and with PowerShell syntax are shown to arrive unchanged.
    const std::string report_start =
        "function Start-Process { [CmdletBinding()] param([string]$FilePath, [string]$Verb)\n"
        "  [Console]::Out.WriteLine('start ' + [Convert]::ToBase64String("
        "[Text.Encoding]::UTF8.GetBytes($FilePath)) + ' ' + $Verb) }\n";
    const std::vector<std::string> paths = {
        "C:\\Users\\O'Brien\\AppData\\Local\\Programs\\Quillmoor\\Quillmoor.exe",
        "C:\\Users\\Zo\xE2\x80\x98" "e\\Quillmoor.exe",
        "C:\\Users\\Zo\xE2\x80\x99" "e\\Quillmoor.exe",
        "C:\\Users\\Zo\xE2\x80\x9A" "e\\Quillmoor.exe",
        "C:\\Users\\Zo\xE2\x80\x9B" "e\\Quillmoor.exe",
        "C:\\Users\\x'; exit 9; '\\$(exit 8)\\Quillmoor.exe",
    };
    // One PowerShell run for all of them: each script is a statement of its own.
    std::string script = report_start;
    std::string expected;
    for (const std::string& path : paths) {
        script += elevation_script(path) + "\n";
        expected += "start " + base64_encode(path) + " RunAs\nyes\n";
    }
    const Result<std::string> out = run_script_capture(script);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(*out, expected);
}

TEST_F(CaptureOnMachine, RestartReportsFailureWhenTheCopyDoesNotStart) {
    // pwsh on Linux refuses -Verb RunAs, as Windows does when the user declines the prompt: the
    // script prints "no".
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
