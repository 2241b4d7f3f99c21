// The runner's pure parts: command lines, job files, the capture decision, the elevation script,
// applying events and the channel.
#include <gtest/gtest.h>

#include <thread>

#include "backend/channel.h"
#include "backend/elevation.h"
#include "backend/job_file.h"
#include "backend/operation.h"
#include "backend/script_runner.h"

namespace qm {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLines, ArgumentsInTheirOrder) {
    const Args capture = capture_arguments("Get-Disk");
    ASSERT_EQ(capture.size(), 6u);
    EXPECT_EQ(Args(capture.begin(), capture.begin() + 5),
              (Args{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand"}));
    EXPECT_EQ(job_file_arguments("C:\\Temp\\Quillmoor\\job-1.ps1"),
              (Args{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-File",
                    "C:\\Temp\\Quillmoor\\job-1.ps1"}));
}

TEST(JobFile, NameFromTheClockAndContentWithByteOrderMark) {
    using namespace std::chrono;
    EXPECT_EQ(job_file_name(system_clock::time_point(milliseconds(1718000000123))),
              "job-1718000000123.ps1");
    EXPECT_EQ(job_file_name(system_clock::time_point(milliseconds(0))), "job-0.ps1");
    EXPECT_EQ(job_file_name(system_clock::time_point(milliseconds(-5000))), "job-0.ps1");
    EXPECT_EQ(job_file_content("$LogDir = 'x'\n"), "\xEF\xBB\xBF$LogDir = 'x'\n");
}

TEST(CaptureOutcome, OutputUnlessFailedSilently) {
    struct Case {
        std::string name;
        ToolOutput output;
        bool ok;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"exit 0, nothing printed", {0, "", "noise"}, true, ""},
        {"exit 0, blanks kept", {0, "  \r\n", ""}, true, "  \r\n"},
        {"failed but printed", {1, " {\"disks\":[]}\n", "warn"}, true, " {\"disks\":[]}\n"},
        {"failed silently", {1, " \n\t", "  Access denied.\r\n"}, false, "Access denied."},
        {"failed with empty error", {1, "", ""}, false, ""},
        {"output decoded lossily", {0, "Donn\xE9" "es", ""}, true, "Donn\xEF\xBF\xBD" "es"},
        {"clixml error", {1, "", "#< CLIXML\r\n<Objs><S S=\"Error\">Denied._x000D__x000A_</S></Objs>"},
         false, "Denied."},
        // U+00A0 and U+3000 are white space, so this output counts as nothing.
        {"unicode blanks", {1, "\xC2\xA0\xE3\x80\x80", "err"}, false, "err"},
    };
    for (const Case& c : cases) {
        const Result<std::string> got = capture_outcome(c.output);
        ASSERT_EQ(got.ok(), c.ok) << c.name;
        EXPECT_EQ(got.ok() ? *got : got.error(), c.text) << c.name;
    }
}

TEST(ElevationScript, PathIsOneLiteralWhateverQuotesItHolds) {
    EXPECT_EQ(elevation_script("C:\\Users\\O'Brien\\Quillmoor.exe"),
              "try { $si = New-Object System.Diagnostics.ProcessStartInfo; $si.FileName = "
              "'C:\\Users\\O''Brien\\Quillmoor.exe'; $si.UseShellExecute = $true; $si.Verb = 'runas'; "
              "[void][System.Diagnostics.Process]::Start($si); 'yes' } catch { 'no' }");
    // Every character that ends a single-quoted string in PowerShell is doubled.
    for (const std::string quote : {"\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A", "\xE2\x80\x9B"}) {
        const std::string path = "C:\\Users\\Zo" + quote + "e\\Quillmoor.exe";
        EXPECT_NE(elevation_script(path).find("'C:\\Users\\Zo" + quote + quote + "e\\Quillmoor.exe'"),
                  std::string::npos)
            << path;
    }
}

TEST(ElevationScript, OnlyYesCountsAsStarted) {
    EXPECT_TRUE(elevation_succeeded(std::string("yes\r\n")));
    EXPECT_TRUE(elevation_succeeded(std::string("warning\nyes\n")));
    EXPECT_FALSE(elevation_succeeded(std::string("no\r\n")));
    EXPECT_FALSE(elevation_succeeded(std::string("")));
    EXPECT_FALSE(elevation_succeeded(std::string("YES")));
    EXPECT_FALSE(elevation_succeeded(Result<std::string>(fail("yes, but it failed"))));
}

TEST(ApplyRunnerEvent, UpdatesTheOperationAndTheLog) {
    OperationState operation;
    operation.title = "Copying disk 1 to disk 2";
    ActivityLog log;
    EXPECT_FALSE(apply_runner_event(operation, log, StepChanged{"Copying partition 1"}));
    EXPECT_FALSE(apply_runner_event(operation, log, ProgressChanged{0.25f}));
    EXPECT_FALSE(apply_runner_event(operation, log, LogLine{EntryKind::Warning, "slow"}));
    EXPECT_FALSE(apply_runner_event(operation, log, LogFileReported{"C:\\t\\copy.log"}));
    EXPECT_EQ(operation.step_text, "Copying partition 1");
    EXPECT_EQ(operation.progress, 0.25f);
    EXPECT_EQ(operation.log_file, "C:\\t\\copy.log");
    EXPECT_TRUE(operation.running());

    EXPECT_TRUE(apply_runner_event(operation, log, Finished{true, "The disk was copied."}));
    ASSERT_TRUE(operation.result.has_value());
    EXPECT_TRUE(operation.result->success);
    EXPECT_EQ(operation.progress, 1.0f);
    EXPECT_TRUE(operation.finished_at.has_value());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.entries()[0].message, "slow");
    EXPECT_EQ(log.entries()[1].message, "Copying disk 1 to disk 2: The disk was copied.");
    EXPECT_EQ(log.entries()[1].kind, EntryKind::Success);

    OperationState failed;
    failed.title = "Erasing disk 3";
    failed.progress = 0.5f;
    apply_runner_event(failed, log, Finished{false, "The operation was cancelled."});
    EXPECT_EQ(failed.progress, 0.5f);  // a failure leaves the progress where it stopped
    EXPECT_EQ(log.entries().back().message, "Erasing disk 3: The operation was cancelled.");
    EXPECT_EQ(log.entries().back().kind, EntryKind::Error);
}

TEST(ResultLine, ATitleEndingInADrivesColonTakesNoSecondColon) {
    struct Case {
        const char* title;
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        {"Erasing disk 3", "Disk 3 was erased.", "Erasing disk 3: Disk 3 was erased."},
        {"Checking volume K:", "No errors were found.", "Checking volume K: No errors were found."},
        {"Optimizing K:", "Volume K: was optimized.", "Optimizing K: Volume K: was optimized."},
        {"", "Finished.", ": Finished."},
    };
    for (const Case& c : cases) EXPECT_EQ(result_line(c.title, c.message), c.line) << c.title;
}

TEST(Channel, KeepsOrderAcrossThreadsAndDropsAfterTheReceiverGoes) {
    auto [sender, receiver] = make_channel<int>();
    constexpr int COUNT = 20000;
    std::thread a([s = sender] {
        for (int i = 0; i < COUNT; ++i) s.send(i);
    });
    std::thread b([s = sender] {
        for (int i = 0; i < COUNT; ++i) s.send(-1 - i);
    });
    int next_a = 0, next_b = -1, received = 0;
    while (received < 2 * COUNT) {
        for (int v : receiver.drain()) {
            // Each sender's values arrive in the order sent.
            if (v >= 0) {
                EXPECT_EQ(v, next_a++);
            } else {
                EXPECT_EQ(v, next_b--);
            }
            ++received;
        }
    }
    a.join();
    b.join();
    EXPECT_FALSE(receiver.try_receive().has_value());
    EXPECT_TRUE(sender.send(7));
    EXPECT_EQ(receiver.try_receive(), 7);
    {
        Receiver<int> gone = std::move(receiver);
    }
    EXPECT_FALSE(sender.send(8));
}

}  // namespace
}  // namespace qm
