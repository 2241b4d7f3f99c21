#include <gtest/gtest.h>

#include "platform/system.h"
#include "uninstall.h"

namespace qm::setup {
namespace {

// The command text with the platform's separator before the uninstaller's name.
std::string expected_command(const std::string& folder_in_text) {
    return "\"ping -n 3 127.0.0.1 >nul & del /f /q \"" + folder_in_text + path_separator() +
           "uninstall.exe\" & rmdir \"" + folder_in_text + "\"\"";
}

struct CommandCase {
    const char* name;
    std::string folder;
    std::string folder_in_text;
};

class UninstallCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(UninstallCommand, QuotesTheFolderForCmd) {
    const Result<std::string> text = uninstall_command_text(GetParam().folder);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(*text, expected_command(GetParam().folder_in_text));
}

INSTANTIATE_TEST_SUITE_P(
    Setup, UninstallCommand,
    testing::Values(
        CommandCase{"Plain", "C:\\Apps\\Quillmoor", "C:\\Apps\\Quillmoor"},
        CommandCase{"Blanks", "C:\\My Apps\\Quill moor", "C:\\My Apps\\Quill moor"},
        // Inside the double quotes cmd takes these as plain characters.
        CommandCase{"Operators", "C:\\Tom & Jerry (x86) ^ | < >", "C:\\Tom & Jerry (x86) ^ | < >"},
        CommandCase{"Apostrophe", "C:\\O'Hara", "C:\\O'Hara"},
        // Percent expansion ignores quotes: every % becomes an empty slice of CD after a %.
        CommandCase{"PercentVariable", "C:\\a%PATH%b", "C:\\a%%cd:~,%PATH%%cd:~,%b"},
        CommandCase{"LonePercent", "C:\\100%", "C:\\100%%cd:~,%"},
        CommandCase{"NonAscii", "C:\\Donn\xC3\xA9" "es", "C:\\Donn\xC3\xA9" "es"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

class UnsafeFolder : public testing::TestWithParam<std::string> {};

TEST_P(UnsafeFolder, IsRefusedWithAMessageNamingIt) {
    const Result<std::string> text = uninstall_command_text(GetParam());
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "The folder " + GetParam() +
                                " cannot be removed: its name holds characters that cmd.exe cannot be given safely.");
}

// A double quote would end the quoting and expose the rest; a line break would end the command.
INSTANTIATE_TEST_SUITE_P(Setup, UnsafeFolder,
                         testing::Values(std::string("C:\\a\" & calc & \"b"), std::string("C:\\a\r\ncalc"),
                                         std::string("C:\\a\ncalc"), std::string("C:\\a\tb"),
                                         std::string("C:\\a\0b", 5)));

}  // namespace
}  // namespace qm::setup
