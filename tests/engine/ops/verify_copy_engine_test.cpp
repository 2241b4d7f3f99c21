// The reading of robocopy's job summary after the list-only check, in a job: the rows are found
// by their shape, so a summary in another Windows language reads the same.
#include "ops_machine.h"

namespace qm::test {
namespace {

using CopyCheckOnMachine = OpsMachine;

TEST_F(CopyCheckOnMachine, TheSummaryIsReadInAnyLanguageAndTheCountsAreWrittenPlainly) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    const JobRun job = run("Reading", R"PS(
$english = @"
------------------------------------------------------------------------------

               Total    Copied   Skipped  Mismatch    FAILED    Extras
    Dirs :        12         0        12         0         0         0
   Files :      1234         2      1230         1         1         0
   Bytes : 6012954214     40960 6012913254         0      1024         0
   Times :   0:00:01   0:00:00                       0:00:00   0:00:01
   Ended : Sunday, December 13, 2026 10:15:02 PM
"@
$german = @"
               Insgesamt   Kopiert  Übersprungen  Keine Übereinstimmung    FEHLER    Extras
Verzeich.:         5         0         5         0         0         0
  Dateien:         1         0         1         0         0         0
    Bytes:       512         0       512         0         0         0
   Zeiten:   0:00:00   0:00:00                       0:00:00   0:00:00
"@
foreach ($text in @($english, $german)) {
    $s = Read-CopySummary $text
    Log ("files " + ($s.Files -join ' ') + " bytes " + ($s.Bytes -join ' '))
}
Log "none $($null -eq (Read-CopySummary 'ERROR 3 (0x00000003) Accessing Source Directory'))"
foreach ($n in 0, 1, 1234, 1000000) { Log "count $(Format-FileCount $n)" }
foreach ($b in 512, 50539, 6012954214, 2000398934016) { Log "size $(Format-CopySize $b)" }
)PS");
    ASSERT_TRUE(job.finished.success) << job.text();
    for (const char* line : {
             "LOG files 1234 2 1230 1 1 0 bytes 6012954214 40960 6012913254 0 1024 0",
             "LOG files 1 0 1 0 0 0 bytes 512 0 512 0 0 0",
             "LOG none True",
             "LOG count 0 files", "LOG count 1 file", "LOG count 1,234 files",
             "LOG count 1,000,000 files",
             "LOG size 512 B", "LOG size 49 KB", "LOG size 5.6 GB", "LOG size 1.82 TB",
         }) {
        EXPECT_TRUE(job.has(line)) << line << "\n" << job.text();
    }
}

}  // namespace
}  // namespace qm::test
