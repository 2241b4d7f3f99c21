// Runs quoted literals and encoded commands through the real PowerShell.
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/powershell_text.h"
#include "common/text.h"
#include "platform/process.h"

namespace qm {
namespace {

Result<ToolOutput> run_pwsh_encoded(const std::string& script) {
    return start_hidden_tool(QUILLMOOR_PWSH, {"-NoProfile", "-NonInteractive", "-EncodedCommand",
                                              encode_command(script)});
}

TEST(PwshQuoting, HostileTextsEvaluateToThemselvesAndRunNothing) {
    char templ[] = "/tmp/qm-canary-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const std::string canary = std::string(templ) + "/ran";
    const std::string touch = "New-Item -ItemType File -Path '" + canary + "'";
    const std::vector<std::string> hostile = {
        "'; " + touch + "; '",
        "\xE2\x80\x98; " + touch + "; \xE2\x80\x98",   // U+2018
        "\xE2\x80\x99; " + touch + "; \xE2\x80\x99",   // U+2019
        "\xE2\x80\x9A; " + touch + "; \xE2\x80\x9A",   // U+201A
        "\xE2\x80\x9B; " + touch + "; \xE2\x80\x9B",   // U+201B
        "Bob\xE2\x80\x99s disk",
        "$(" + touch + ")",
        "`$(" + touch + ")`n`0",
        "x; " + touch,
        "\"$(" + touch + ")\" \xE2\x80\x9C\xE2\x80\x9D",
        "line one\nline two\r\n'; " + touch + " #",
        std::string(300, 'q') + "'",
        "\xF0\x9F\x92\xBE disk \xF0\x9F\x98\x80",
        "''''",
        "",
    };
    // Each value comes back as Base64 of its UTF-8 bytes so that nothing is lost in printing.
    std::string script;
    for (const std::string& text : hostile) {
        script += "$v = " + quote_for_powershell(text) +
                  "\n[Convert]::ToBase64String([Text.Encoding]::UTF8.GetBytes($v))\n";
    }
    const auto out = run_pwsh_encoded(script);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out->exit_code, 0u) << out->err;
    std::vector<std::string> lines;
    std::string rest = out->out;
    for (std::size_t nl; (nl = rest.find('\n')) != std::string::npos; rest.erase(0, nl + 1)) {
        lines.emplace_back(trim(rest.substr(0, nl)));
    }
    ASSERT_EQ(lines.size(), hostile.size()) << out->out << out->err;
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        EXPECT_EQ(lines[i], base64_encode(hostile[i])) << "case " << i;
    }
    EXPECT_NE(::access(canary.c_str(), F_OK), 0) << "a quoted literal ran code";
    ::unlink(canary.c_str());
    ::rmdir(templ);
}

TEST(PwshEncodedCommand, PowerShellDecodesTheSameScript) {
    const std::string script = "Write-Output 'Donn\xC3\xA9" "es \xE2\x9C\x93 \xF0\x9F\x98\x80'; exit 7";
    const auto out = run_pwsh_encoded(script);
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_EQ(out->exit_code, 7u);
    EXPECT_EQ(trim(out->out), "Donn\xC3\xA9" "es \xE2\x9C\x93 \xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace qm
