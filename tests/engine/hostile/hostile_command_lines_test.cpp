// Hostile texts in the paths the application and the setup hand to other programs: the elevation
// script, the setup's shortcut command, its reg.exe and PowerShell command lines, the uninstall
// strings Windows runs later, and the delayed delete that cmd.exe runs. What reaches the other
// side must be exactly the path, and nothing else may run.
#include <filesystem>
#include <fstream>

#include "backend/elevation.h"
#include "common/product.h"
#include "common/text.h"
#include "common/windows_args.h"
#include "hostile_batch.h"
#include "hostile_texts.h"
#include "platform/process.h"
#include "registration.h"
#include "uninstall.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Windows refuses these in file and folder names ("Naming Files, Paths, and Namespaces"), so no
// install folder or executable path can hold them.
bool can_be_windows_name(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("\"<>|?*").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> with_program(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), program);
    return args;
}

// The lines after the script's own output, each field in Base64 so that any text comes back whole.
std::string report_lines(const std::string& prefix, const std::vector<std::string>& expressions) {
    std::string s = "[Console]::Out.WriteLine('" + prefix + "'";
    for (const std::string& e : expressions) {
        s += " + ' =' + [Convert]::ToBase64String([Text.Encoding]::UTF8.GetBytes([string](" + e + ")))";
    }
    return s + ")\n";
}

// Each text in Base64 after "=" (so that an empty one is seen), as report_lines writes it.
std::vector<std::string> encoded(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& t : texts) out.push_back("=" + base64_encode(t));
    return out;
}

// The Base64 fields of the first line starting with `prefix`.
std::vector<std::string> fields_of(const BatchOutcome& o, const std::string& prefix) {
    for (const std::string& line : o.lines) {
        if (line.compare(0, prefix.size() + 1, prefix + " ") != 0) continue;
        std::vector<std::string> fields;
        std::string_view rest = std::string_view(line).substr(prefix.size() + 1);
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            const std::string_view field = rest.substr(0, blank);
            fields.emplace_back(field);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        }
        return fields;
    }
    return {};
}

class HostileTextsInCommandLines : public HostileBatch {};

// The elevation script with every text in the executable's path, and the setup's shortcut command
// with every text in the install folder, run in one PowerShell of a simulated machine. Creating a
// ProcessStartInfo is watched, so the test sees what would have been started; on this host the
// runas verb cannot start anything.
TEST_F(HostileTextsInCommandLines, ElevationAndShortcutsCarryThePathsExactly) {
    Batch batch;
    batch.machine = make_machine("m", "default");
    ASSERT_FALSE(HasFailure());
    const std::string watch =
        "function New-Object { $o = Microsoft.PowerShell.Utility\\New-Object @args; "
        "if ($o -is [System.Diagnostics.ProcessStartInfo]) { $global:Started = $o }; $o }\n";
    struct Sent {
        bool elevation;
        const HostileText* text;
        std::string app_path;
        std::string folder;
    };
    std::vector<Sent> sent;
    for (const HostileText& t : hostile_texts()) {
        const std::string folder = "C:\\Users\\" + t.text + "\\AppData\\Local\\Programs\\" + t.text;
        const std::string app_path = folder + "\\" + APP_EXE_NAME;
        batch.jobs.push_back({watch + elevation_script(app_path) + "\n" +
                                  report_lines("STARTS", {"$global:Started.FileName", "$global:Started.Verb",
                                                          "$global:Started.UseShellExecute",
                                                          "$global:Started.Arguments"}),
                              nullptr, "", {}});
        sent.push_back({true, &t, app_path, folder});

        const std::string shortcut = setup::shortcut_command_text(app_path, folder, true, true);
        // What the setup hands powershell.exe must reach it as one argument, unchanged.
        const std::vector<std::string> args = {"-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                               "Bypass", "-Command", shortcut};
        EXPECT_EQ(split_command_line(build_command_line("powershell.exe", args)),
                  with_program("powershell.exe", args))
            << t.name;
        std::string report;
        for (const char* where : {"Programs", "Desktop"}) {
            report += "$l = Get-Content -Raw -LiteralPath (Join-Path ([Environment]::GetFolderPath('" +
                      std::string(where) + "')) 'Quillmoor.lnk') | ConvertFrom-Json\n" +
                      report_lines(std::string("LINK-") + where,
                                   {"$l.TargetPath", "$l.WorkingDirectory", "$l.IconLocation"});
        }
        batch.jobs.push_back({shortcut + report, nullptr, "", {}});
        sent.push_back({false, &t, app_path, folder});
    }

    const std::vector<BatchOutcome> outcomes = run_batches({batch}).at(0);
    ASSERT_EQ(outcomes.size(), sent.size());
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const BatchOutcome& o = outcomes[i];
        const Sent& s = sent[i];
        SCOPED_TRACE(std::string(s.elevation ? "elevation / " : "shortcuts / ") + s.text->name);
        ASSERT_TRUE(o.ran) << o.transcript();
        EXPECT_FALSE(o.canary) << o.transcript();
        EXPECT_TRUE(o.parse_errors.empty()) << o.transcript();
        if (s.elevation) {
            EXPECT_EQ(fields_of(o, "STARTS"), encoded({s.app_path, "runas", "True", ""}))
                << o.transcript();
            // Nothing was started, and the script said so in its one line.
            EXPECT_EQ(o.stray, std::vector<std::string>{"no"}) << o.transcript();
            continue;
        }
        const std::vector<std::string> expected = encoded({s.app_path, s.folder, s.app_path + ",0"});
        EXPECT_EQ(fields_of(o, "LINK-Programs"), expected) << o.transcript();
        EXPECT_EQ(fields_of(o, "LINK-Desktop"), expected) << o.transcript();
    }
    EXPECT_FALSE(canary_exists());
}

// The command lines Windows itself runs later (the installed-apps entry's uninstall strings) and
// the ones the setup starts (reg.exe for every value, the installed application) split back into
// exactly the intended arguments, for every folder Windows can have.
TEST_F(HostileTextsInCommandLines, SetupCommandLinesSplitIntoTheIntendedArguments) {
    std::size_t checked = 0;
    for (const HostileText& t : hostile_texts()) {
        SCOPED_TRACE(t.name);
        const std::string folder = "C:\\Apps\\" + t.text;
        const std::string app_path = folder + "\\" + APP_EXE_NAME;
        const std::string uninstaller = folder + "\\" + UNINSTALLER_NAME;
        for (const setup::RegistryValue& value :
             setup::installed_app_values(folder, app_path, uninstaller, 1234)) {
            const std::vector<std::string> args = setup::reg_add_arguments(value);
            EXPECT_EQ(split_command_line(build_command_line("reg.exe", args)), with_program("reg.exe", args))
                << value.name;
            if (value.name == "UninstallString" && can_be_windows_name(t.text)) {
                EXPECT_EQ(split_command_line(value.data), (std::vector<std::string>{uninstaller, "/uninstall"}));
            }
            if (value.name == "QuietUninstallString" && can_be_windows_name(t.text)) {
                EXPECT_EQ(split_command_line(value.data),
                          (std::vector<std::string>{uninstaller, "/uninstall", "/S"}));
            }
        }
        if (can_be_windows_name(t.text)) {
            EXPECT_EQ(split_command_line(build_command_line(app_path, {})), std::vector<std::string>{app_path});
            ++checked;
        }
    }
    EXPECT_GE(checked, 40u);
}

// The delayed delete of the uninstaller, run by the stand-in cmd.exe for a folder named with each
// text: it removes exactly the uninstaller and its folder, or the folder is refused before anything
// is removed. The two-second pause is shortened; the rest of the line is the one the setup makes.
TEST_F(HostileTextsInCommandLines, UninstallDeletesOnlyItsFolderThroughCmd) {
    make_machine("m", "default");
    ASSERT_FALSE(HasFailure());
    const fs::path base = root_ / "installs";
    std::size_t ran = 0;
    for (std::size_t i = 0; i < hostile_texts().size(); ++i) {
        const HostileText& t = hostile_texts()[i];
        SCOPED_TRACE(t.name);
        const fs::path parent = base / std::to_string(i);
        const std::string folder = (parent / "").string() + t.text;
        const Result<std::string> command = setup::uninstall_command_text(folder);
        bool unsafe = false;
        for (const char c : t.text) unsafe = unsafe || c == '"' || static_cast<unsigned char>(c) < 0x20;
        if (unsafe) {
            ASSERT_FALSE(command.ok()) << *command;
            EXPECT_EQ(command.error(), "The folder " + folder +
                                           " cannot be removed: its name holds characters that cmd.exe "
                                           "cannot be given safely.");
            continue;
        }
        ASSERT_TRUE(command.ok()) << command.error();
        // No folder name is empty or longer than 255 characters, here or on Windows.
        if (t.text.empty() || t.text.size() > 255) continue;
        // The stand-in reads a backslash as the separator it is on Windows, where "name\" is the
        // folder "name".
        std::string on_disk = folder;
        for (char& c : on_disk) c = c == '\\' ? '/' : c;
        fs::create_directories(on_disk);
        fs::create_directories(parent / "keep");
        std::ofstream(fs::path(on_disk) / UNINSTALLER_NAME) << "x";
        std::ofstream(parent / "keep" / UNINSTALLER_NAME) << "x";
        std::string line = *command;
        const std::string pause = "ping -n 3 ";
        ASSERT_EQ(line.find(pause), 1u) << line;
        line.replace(1, pause.size(), "ping -n 1 ");
        const Result<ToolOutput> out = start_hidden_tool("cmd.exe", {"/c", line});
        ASSERT_TRUE(out.ok()) << out.error();
        EXPECT_FALSE(fs::exists(on_disk)) << line << "\n" << out->out << out->err;
        EXPECT_TRUE(fs::exists(parent / "keep" / UNINSTALLER_NAME)) << line;
        EXPECT_FALSE(canary_exists()) << line;
        fs::remove(canary_);
        ++ran;
    }
    EXPECT_GE(ran, 50u);
}

}  // namespace
}  // namespace qm::test
