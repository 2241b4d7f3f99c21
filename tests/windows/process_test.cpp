// The Win32 process layer, run under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/process.h"
#include "platform/system.h"

namespace qm {
namespace {

TEST(Win32StartHiddenTool, RunsCmdFromTheSystemFolder) {
    const auto found = find_program("cmd.exe");
    ASSERT_TRUE(found.has_value());
    const auto out = start_hidden_tool("cmd.exe", {"/c", "echo hello& echo oops 1>&2& exit /b 4"});
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_NE(out->out.find("hello"), std::string::npos) << out->out;
    EXPECT_NE(out->err.find("oops"), std::string::npos) << out->err;
    EXPECT_EQ(out->exit_code, 4u);
}

TEST(Win32StartHiddenTool, MissingProgramGivesTheSystemErrorText) {
    const auto out = start_hidden_tool("no-such-program-here.exe", {});
    ASSERT_FALSE(out.ok());
    EXPECT_NE(out.error().find("(os error 2)"), std::string::npos) << out.error();
}

TEST(Win32SystemErrorText, MessageThenCode) {
    const std::string text = system_error_text(ERROR_ACCESS_DENIED);
    EXPECT_NE(text.find("(os error 5)"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_TRUE(is_access_denied(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(is_access_denied(ERROR_SHARING_VIOLATION));
}

TEST(Win32Paths, ExecutableAndTempFolder) {
    const auto self = current_executable_path();
    ASSERT_TRUE(self.ok());
    EXPECT_EQ(file_name(*self), "windows_common_tests.exe");
    EXPECT_FALSE(temp_folder().empty());
    EXPECT_EQ(join_path("C:\\a", "b"), "C:\\a\\b");
    EXPECT_EQ(join_path("C:\\a\\", "b"), "C:\\a\\b");
    EXPECT_EQ(parent_folder("C:\\x"), "C:\\");
}

}  // namespace
}  // namespace qm
