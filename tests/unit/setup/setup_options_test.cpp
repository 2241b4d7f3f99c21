#include <gtest/gtest.h>

#include "setup_options.h"

namespace qm::setup {
namespace {

struct CommandLineCase {
    const char* name;
    const char* line;
    bool silent;
    bool uninstall;
    std::optional<std::string> folder;
    std::optional<std::string> screenshot;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, GivesTheseOptions) {
    const CommandLineCase& c = GetParam();
    const SetupOptions o = parse_setup_command_line(c.line);
    EXPECT_EQ(o.silent, c.silent);
    EXPECT_EQ(o.uninstall, c.uninstall);
    EXPECT_EQ(o.folder_argument, c.folder);
    EXPECT_EQ(o.screenshot_path, c.screenshot);
}

const std::optional<std::string> NONE;

INSTANTIATE_TEST_SUITE_P(
    Setup, CommandLine,
    testing::Values(
        CommandLineCase{"NoArguments", "setup.exe", false, false, NONE, NONE},
        CommandLineCase{"LowerCaseSilentAndUpperCaseUninstall", "setup.exe /s /UNINSTALL", true, true, NONE, NONE},
        CommandLineCase{"SilentSpelledOutIsNotSilent", "setup.exe /Silent -S /SS", false, false, NONE, NONE},
        CommandLineCase{"UninstallNeedsTheWholeWord", "setup.exe /uninstal /uninstall2 uninstall", false, false, NONE, NONE},
        CommandLineCase{"WholeArgumentQuoted", R"(setup.exe /S "/D=C:\My Apps\Quill")", true, false,
                        R"(C:\My Apps\Quill)", NONE},
        CommandLineCase{"OnlyTheFolderQuoted", R"(setup.exe /D="C:\My Apps\Quill")", false, false,
                        R"(C:\My Apps\Quill)", NONE},
        // \" keeps a quote through the splitting; it is dropped from the ends of the value.
        CommandLineCase{"QuotesThatSurviveSplittingAreDropped", R"(setup.exe "/D=\"C:\My Apps\"")",
                        false, false, R"(C:\My Apps)", NONE},
        CommandLineCase{"InnerQuoteStays", R"(setup.exe "/D=C:\a\"b\c")", false, false, R"(C:\a"b\c)", NONE},
        CommandLineCase{"EmptyFolder", "setup.exe /D=", false, false, "", NONE},
        CommandLineCase{"FirstFolderWins", R"(setup.exe /D=C:\first /D=C:\second)", false, false, R"(C:\first)", NONE},
        CommandLineCase{"LowerCaseFolderSwitchDoesNotCount", R"(setup.exe /d=C:\x)", false, false, NONE, NONE},
        CommandLineCase{"Screenshot", "setup.exe --screenshot shot.png", false, false, NONE, "shot.png"},
        CommandLineCase{"ScreenshotLastHasNoPath", "setup.exe /S --screenshot", true, false, NONE, NONE},
        CommandLineCase{"ScreenshotTakesWhateverFollows", "setup.exe --screenshot /S", true, false, NONE, "/S"},
        CommandLineCase{"FirstScreenshotWins", "setup.exe --screenshot a.bmp --screenshot b.png", false, false,
                        NONE, "a.bmp"},
        CommandLineCase{"ScreenshotSwitchIsCaseSensitive", "setup.exe --Screenshot a.png", false, false, NONE, NONE},
        // The program name takes part like any other argument.
        CommandLineCase{"ProgramNameCounts", "/S", true, false, NONE, NONE},
        CommandLineCase{"QuotedProgramNameWithBlanks", R"("C:\Program Files\setup.exe" /uninstall)", false, true,
                        NONE, NONE}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::setup
