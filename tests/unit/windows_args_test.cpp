#include <gtest/gtest.h>

#include "common/windows_args.h"

namespace qm {
namespace {

using Args = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Args expected;
};

TEST(SplitCommandLine, FollowsTheCRuntimeRules) {
    const SplitCase cases[] = {
        {"", {}},
        {"setup.exe", {"setup.exe"}},
        {"\"C:\\Program Files\\setup.exe\" /S", {"C:\\Program Files\\setup.exe", "/S"}},
        // Backslashes in the program name are literal, even before a quote.
        {"C:\\dir\\\"x y\" a", {"C:\\dir\\x y", "a"}},
        {"p a\tb   c", {"p", "a", "b", "c"}},
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p a\\\\b", {"p", "a\\\\b"}},               // backslashes not before a quote are literal
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},         // 2n backslashes + quote: n backslashes, quote groups
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},           // 2n+1: n backslashes and a literal quote
        {"p \"a\"\"b\"", {"p", "a\"b"}},             // "" inside a quoted part is a literal quote
        {"p \"\"", {"p", ""}},
        {"p \"/D=C:\\My Apps\\Q\"", {"p", "/D=C:\\My Apps\\Q"}},
        {"p /D=\"C:\\My Apps\\Q\"", {"p", "/D=C:\\My Apps\\Q"}},
        {"p \"unterminated arg", {"p", "unterminated arg"}},
        {"p trailing   ", {"p", "trailing"}},
        {"p --screenshot \"C:\\shots\\a b.png\"", {"p", "--screenshot", "C:\\shots\\a b.png"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(split_command_line(c.line), c.expected) << c.line;
    }
}

TEST(QuoteWindowsArgument, RoundTripsThroughSplitting) {
    const Args hostile = {
        "",        "plain",          "with blank",       "tab\there",      "quote\"inside",
        "trail\\", "trail blank\\",  "\\\\server\\share", "a\\\"b",         "\\\"",
        "multi\nline text",          "C:\\Program Files\\Quillmoor\\",    "''’ $(x) `; &|<>",
    };
    const std::string line = build_command_line("C:\\Program Files\\tool.exe", hostile);
    Args expected = {"C:\\Program Files\\tool.exe"};
    expected.insert(expected.end(), hostile.begin(), hostile.end());
    EXPECT_EQ(split_command_line(line), expected) << line;
}

TEST(QuoteWindowsArgument, QuotesOnlyWhenNeeded) {
    EXPECT_EQ(quote_windows_argument("-NoProfile"), "-NoProfile");
    EXPECT_EQ(quote_windows_argument("C:\\a\\b"), "C:\\a\\b");
    EXPECT_EQ(quote_windows_argument(""), "\"\"");
    EXPECT_EQ(quote_windows_argument("a b\\"), "\"a b\\\\\"");
    EXPECT_EQ(quote_windows_argument("say \"hi\""), "\"say \\\"hi\\\"\"");
    EXPECT_EQ(build_command_line("reg.exe", {"query", "HKCU\\X Y"}), "reg.exe query \"HKCU\\X Y\"");
}

}  // namespace
}  // namespace qm
