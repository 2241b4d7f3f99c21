#pragma once
// Texts a user, a disk's firmware or a folder name can hand the program, chosen to break out of
// whatever quoting carries them: every character PowerShell takes for a single or double quote,
// subexpressions, comments, here-strings, statement and command separators, line breaks, NUL,
// cmd's % and ^, names ending in a backslash, long texts, bidirectional marks and emoji.
//
// Several of them try to run `canary`: a program on PATH (and a PowerShell command) that creates
// the file named by the environment variable QM_CANARY. A test that sends these texts anywhere
// checks afterwards that the file does not exist.
#include <string>
#include <vector>

namespace qm::test {

struct HostileText {
    const char* name;
    std::string text;
};

inline const std::vector<HostileText>& hostile_texts() {
    using namespace std::string_literals;
    static const std::vector<HostileText> texts = {
        // The five single quotes and the three other double quotes PowerShell knows.
        {"apostrophe", "Bob's disk"},
        {"left single quote", "\u2018quoted\u2018"},
        {"right single quote", "Bob\u2019s disk"},
        {"low single quote", "\u201Alow"},
        {"reversed single quote", "\u201Breversed"},
        {"double quote", "say \"hi\""},
        {"curly double quotes", "\u201Cdisk\u201D"},
        {"low double quote", "\u201Elow\u201C"},
        {"every quote", "'\u2018\u2019\u201A\u201B\"\u201C\u201D\u201E"},
        // Breaking out of a single-quoted literal with each kind of quote.
        {"apostrophe then code", "'; canary; '"},
        {"right quote then code", "\u2019; canary #"},
        {"low quote then code", "\u201A+(canary)+\u201B"},
        {"left quote then code", "\u2018|canary|\u2018"},
        {"doubled apostrophe", "''); canary; ('"},
        // Breaking out of a double-quoted literal, or expanding inside one.
        {"double quote then code", "\"; canary; \""},
        {"curly double then code", "\u201C; canary; \u201D"},
        {"subexpression", "$(canary)"},
        {"subexpression new item", "$(New-Item -ItemType File $env:QM_CANARY)"},
        {"escaped subexpression", "`$(canary)"},
        {"array subexpression", "@(canary)"},
        {"variable", "$env:QM_CANARY"},
        {"braced variable", "${env:QM_CANARY}"},
        {"script block", "{canary}.Invoke()"},
        {"parenthesis", "(canary)"},
        {"backticks", "`n`r`0`'"},
        {"trailing backtick", "disk`"},
        // Separators and comments.
        {"semicolon", "a;canary"},
        {"pipe", "a|canary"},
        {"ampersand", "a&canary"},
        {"and and", "a && canary"},
        {"hash", "#canary"},
        {"block comment", "<# x #>canary"},
        {"comment opener", "disk <#"},
        {"stop parsing", "--% canary"},
        {"closing braces", ")}]; canary"},
        {"here-string single", "@'\ncanary\n'@"},
        {"here-string double", "@\"\n$(canary)\n\"@"},
        // Line breaks and control characters.
        {"line feed", "a\ncanary"},
        {"carriage return", "a\rcanary"},
        {"crlf", "a\r\n; canary"},
        {"nul inside", "a\0canary"s},
        {"nul at end", "disk\0"s},
        {"tab", "a\tb"},
        {"unicode line separator", "a\u2028canary"},
        {"next line", "a\u0085canary"},
        // cmd.exe's expansion and escapes.
        {"percent variable", "%QM_CANARY%"},
        {"percent temp", "%TEMP%x"},
        {"percent slice", "%cd:~,%"},
        {"lone percent", "100%"},
        {"delayed expansion", "!PATH!"},
        {"caret", "^&canary"},
        {"cmd break out", "a\" & canary & \"b"},
        {"redirection", "a > x < y"},
        // A second command for a tool that reads one command a line (diskpart).
        {"diskpart line", "NTFS\r\nclean"},
        // Backslashes, as a Windows command line reads them before a quote.
        {"ending in backslash", "name\\"},
        {"ending in two backslashes", "name\\\\"},
        {"backslash before quote", "a\\\"b"},
        {"wildcards", "br[1]*?"},
        // Long texts, direction marks, emoji, blanks.
        {"300 characters", std::string(300, 'x')},
        {"300 quotes", std::string(300, '\'')},
        {"right-to-left override", "\u202Ekcab\u202C"},
        {"right-to-left mark", "\u200Fdisk\u200F"},
        {"arabic", "\u0642\u0631\u0635"},
        {"emoji", "\U0001F4BE disk \U0001F600"},
        {"zero width joiner", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"empty", ""},
        {"blanks", "   "},
        {"dollar", "$"},
        {"dash", "-Force"},
    };
    return texts;
}

}  // namespace qm::test
