// Error texts taken out of PowerShell's CLIXML standard error.
#include <gtest/gtest.h>

#include "backend/clixml.h"

namespace qm {
namespace {

TEST(ReadableErrorText, TakesTheErrorStringsOutOfClixml) {
    struct Case {
        std::string name;
        std::string stderr_text;
        std::string readable;
    };
    const std::vector<Case> cases = {
        // As Windows PowerShell 5.1 writes it: CR LF escapes, several strings per error.
        {"windows powershell",
         "#< CLIXML\r\n<Objs Version=\"1.1.0.1\" xmlns=\"http://schemas.microsoft.com/powershell/"
         "2004/04\"><Obj S=\"progress\" RefId=\"0\"><TN RefId=\"0\"><T>System.Management.Automation."
         "PSCustomObject</T></TN><MS><I64 N=\"SourceId\">1</I64><PR N=\"Record\"><AV>Preparing "
         "modules for first use.</AV></PR></MS></Obj><S S=\"Error\">Get-Disk : Access denied "
         "_x000D__x000A_</S><S S=\"Error\">At line:1 char:1_x000D__x000A_</S><S S=\"Error\">+ "
         "Get-Disk_x000D__x000A_</S></Objs>",
         "Get-Disk : Access denied \r\nAt line:1 char:1\r\n+ Get-Disk\r\n"},
        // As pwsh 7 writes it (recorded): colour sequences, entities, an escaped underscore.
        {"pwsh",
         "#< CLIXML\n<Objs Version=\"1.1.0.1\" xmlns=\"http://schemas.microsoft.com/powershell/2004/"
         "04\"><S S=\"Error\">_x001B_[31;1mWrite-Error: _x001B_[31;1mboom &lt;&amp;&gt; "
         "_x005F_x41_ \xC3\xA9_x001B_[0m_x000A_</S></Objs>",
         "Write-Error: boom <&> _x41_ \xC3\xA9\n"},
        {"warnings and verbose texts are not errors",
         "#< CLIXML\n<Objs><S S=\"warning\">careful_x000A_</S><S S=\"verbose\">v</S>"
         "<S S=\"Error\">real</S></Objs>",
         "real"},
        {"only progress records", "#< CLIXML\n<Objs><Obj S=\"progress\" RefId=\"0\"></Obj></Objs>",
         ""},
        {"plain text stays as it is", "Program 'x' failed to run: access denied\r\n",
         "Program 'x' failed to run: access denied\r\n"},
        {"text around the block",
         "before\n#< CLIXML\n<Objs><S S=\"Error\">inside</S></Objs>\nafter",
         "before\ninside\nafter"},
        {"two documents",
         "#< CLIXML\n<Objs><S S=\"Error\">one_x000A_</S></Objs>\n#< CLIXML\n<Objs><S "
         "S=\"Error\">two</S></Objs>",
         "one\ntwo"},
        {"numeric entities and a surrogate pair",
         "#< CLIXML\n<Objs><S S=\"Error\">&#65;&#x42;_xD83D__xDCBE_&quot;&apos;</S></Objs>",
         "AB\xF0\x9F\x92\xBE\"'"},
        {"cut off document", "#< CLIXML\n<Objs><S S=\"Error\">kept</S><S S=\"Error\">lost",
         "kept"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readable_error_text(c.stderr_text), c.readable) << c.name;
    }
}

TEST(DecodePowershellEscapes, OnlyWellFormedEscapes) {
    EXPECT_EQ(decode_powershell_escapes("a_x0009_b"), "a\tb");
    EXPECT_EQ(decode_powershell_escapes("_x005f_"), "_");
    EXPECT_EQ(decode_powershell_escapes("_x12_ _xZZZZ_ _x0041"), "_x12_ _xZZZZ_ _x0041");
    EXPECT_EQ(decode_powershell_escapes("_xDC00_"), "\xEF\xBF\xBD");  // lone low surrogate
    EXPECT_EQ(decode_powershell_escapes("my_x_file"), "my_x_file");
}

}  // namespace
}  // namespace qm
