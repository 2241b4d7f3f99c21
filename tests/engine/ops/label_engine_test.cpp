// Volume labels on their way to Windows: the diskpart fallback of formatting (the script's code
// page, what it has to leave out and how it says so), the length each file system takes, and the
// closing error line of a job whose error has no usable message.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/partition_ops.h"
#include "ops_machine.h"

namespace qm::test {
namespace {

using LabelsOnMachine = OpsMachine;

// Disk 2 of the default machine: one 31 GB FAT32 partition, E:, with files on it.
constexpr int DISK = 2;
constexpr int PART = 1;

std::string fallback_warning(int code_page, const std::string& used) {
    return "WARN diskpart cannot take double quotes, control characters or characters outside the "
           "console's code page (" + std::to_string(code_page) + ") in a label, so the label used is \"" +
           used + "\".";
}

TEST_F(LabelsOnMachine, DiskpartFallbackWritesTheScriptInTheOemCodePage) {
    struct Case {
        const char* name;
        std::string label;  // a PowerShell expression
        std::string expected;
        bool changed;
    };
    struct Machine {
        int code_page;
        std::vector<Case> cases;
    };
    const Machine machines[] = {
        {65001,
         // PowerShell takes ’ for a single quote, so it goes in as a character code.
         {{"typographic apostrophe", "('Bob' + [char]0x2019 + 's disk')", "Bob’s disk", false},
          {"Japanese", "'データ'", "データ", false},
          {"Cyrillic", "'Диск'", "Диск", false},
          // Under culture rules these equal "ab", so the change went unreported.
          {"NUL", "('a' + [char]0 + 'b')", "ab", true},
          {"ESC", "('a' + [char]27 + 'b')", "ab", true},
          {"DEL", "('a' + [char]127 + 'b')", "ab", true}}},
        {866,
         {{"Cyrillic", "'Диск Д'", "Диск Д", false},
          {"apostrophe outside the code page", "('Bob' + [char]0x2019 + 's Диск')", "Bobs Диск", true},
          {"Japanese outside the code page", "'データ1'", "1", true}}},
        {932,
         {{"Japanese", "'データ'", "データ", false},
          {"NUL in Japanese", "('デー' + [char]0 + 'タ')", "データ", true}}},
    };
    for (const Machine& m : machines) {
        SCOPED_TRACE("code page " + std::to_string(m.code_page));
        ASSERT_NO_FATAL_FAILURE(
            make_machine("default", ".oem_code_page = " + std::to_string(m.code_page)));
        ASSERT_NO_FATAL_FAILURE(fault({"cmdlet", "Format-Volume", "The format failed."}));
        for (const Case& c : m.cases) {
            SCOPED_TRACE(c.name);
            const JobRun r = run("Format", "Format-Part " + std::to_string(DISK) + " " +
                                               std::to_string(PART) + " 'NTFS' " + c.label +
                                               " $false $false 0\n$script:Done = 'formatted'\n");
            ASSERT_EQ(r.finished, (Finished{true, "formatted"})) << r.text();
            EXPECT_TRUE(r.has("WARN Format-Volume: The format failed. Trying diskpart instead."))
                << r.text();
            const auto p = partition(state(), DISK, PART);
            EXPECT_EQ(file_system(p), "NTFS");
            EXPECT_EQ(label(p), c.expected);
            EXPECT_EQ(r.has(fallback_warning(m.code_page, c.expected)), c.changed) << r.text();
            EXPECT_EQ(r.count_starting("WARN "), c.changed ? 2u : 1u) << r.text();
        }
    }
}

struct LimitCase {
    int file_system_index;  // FORMAT_FILE_SYSTEMS: NTFS, FAT32, exFAT, ReFS
    const char* file_system;
    std::size_t limit;
};
const LimitCase LIMITS[] = {{0, "NTFS", 32}, {1, "FAT32", 11}, {2, "exFAT", 15}, {3, "ReFS", 32}};

std::string too_long_message(const std::string& label, const std::string& fs, std::size_t limit) {
    return "The label \"" + label + "\" is too long: " + fs + " volume labels can have at most " +
           std::to_string(limit) + " characters.";
}

TEST_F(LabelsOnMachine, FormatAndCreateRefuseALabelLongerThanTheFileSystemTakesBeforeAnyChange) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    for (const LimitCase& c : LIMITS) {
        SCOPED_TRACE(c.file_system);
        const std::string fits(c.limit, 'L');
        const std::string over(c.limit + 1, 'L');

        FormatPartitionRequest format;
        format.disk = DISK;
        format.partition = PART;
        format.file_system_index = c.file_system_index;
        format.label = over;
        const auto before = state();
        JobRun r = run(format_partition_title(format), format_partition_script(format));
        EXPECT_EQ(r.finished, (Finished{false, too_long_message(over, c.file_system, c.limit)}))
            << r.text();
        EXPECT_EQ(partition(state(), DISK, PART), partition(before, DISK, PART));

        format.label = fits;
        r = run(format_partition_title(format), format_partition_script(format));
        EXPECT_TRUE(r.finished.success) << r.text();
        EXPECT_EQ(label(partition(state(), DISK, PART)), fits);
        EXPECT_EQ(file_system(partition(state(), DISK, PART)), c.file_system);
    }

    // Create: the partition must not be made when its label cannot be written.
    ASSERT_TRUE(run("Initialize", "Initialize-Disk -Number 3 -PartitionStyle GPT -Confirm:$false\n").finished.success);
    CreatePartitionRequest create;
    create.disk = 3;
    create.offset = 128 * 1048576;  // past the reserved partition that initializing made
    create.gpt = true;
    create.use_all_space = false;
    create.size_mb = 300;
    create.format = true;
    create.file_system_index = 1;  // FAT32
    create.label = std::string(12, 'C');
    const std::size_t partitions = disk(state(), 3).at("partitions").size();
    JobRun r = run(create_partition_title(create), create_partition_script(create));
    EXPECT_EQ(r.finished, (Finished{false, too_long_message(create.label, "FAT32", 11)})) << r.text();
    EXPECT_EQ(disk(state(), 3).at("partitions").size(), partitions);
    create.label = std::string(11, 'C');
    r = run(create_partition_title(create), create_partition_script(create));
    ASSERT_TRUE(r.finished.success) << r.text();
    ASSERT_EQ(disk(state(), 3).at("partitions").size(), partitions + 1);
    EXPECT_EQ(label(partition(state(), 3, static_cast<int>(partitions) + 1)), create.label);
}

TEST_F(LabelsOnMachine, SetLabelRefusesALabelLongerThanTheVolumeTakesBeforeTheLetterChanges) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    // E: is FAT32: 11 characters.
    UpdatePartitionRequest update;
    update.disk = DISK;
    update.partition = PART;
    update.current_letter = DriveLetter::from('E');
    update.new_letter = DriveLetter::from('K');
    update.new_label = std::string(12, 'x');
    JobRun r = run(update_partition_title(update), update_partition_script(update));
    EXPECT_EQ(r.finished, (Finished{false, too_long_message(*update.new_label, "FAT32", 11)}))
        << r.text();
    EXPECT_EQ(letter(partition(state(), DISK, PART)), "E");
    EXPECT_EQ(label(partition(state(), DISK, PART)), "KINGSTON");

    update.new_label = std::string(11, 'x');
    r = run(update_partition_title(update), update_partition_script(update));
    ASSERT_TRUE(r.finished.success) << r.text();
    EXPECT_EQ(letter(partition(state(), DISK, PART)), "K");
    EXPECT_EQ(label(partition(state(), DISK, PART)), *update.new_label);
}

TEST_F(LabelsOnMachine, TheStandInRefusesLabelsAsWindowsDoes) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    // Format-Volume, Set-Volume and diskpart's format, each at the limit and one over it.
    std::string body;
    for (const LimitCase& c : LIMITS) {
        const std::string fs = c.file_system;
        const std::string fits = "'" + std::string(c.limit, 'a') + "'";
        const std::string over = "'" + std::string(c.limit + 1, 'a') + "'";
        for (const std::string& label : {fits, over}) {
            const std::string tag = fs + " " + std::to_string(label.size() - 2);
            body += "try { Get-Part 2 1 | Format-Volume -FileSystem " + fs + " -NewFileSystemLabel " +
                    label + " -Force -Confirm:$false | Out-Null; Log '" + tag +
                    " format ok' } catch { Log ('" + tag + " format: ' + $_.Exception.Message) }\n";
            body += "try { Get-Part 2 1 | Get-Volume | Set-Volume -NewFileSystemLabel " + label +
                    "; Log '" + tag + " set ok' } catch { Log ('" + tag +
                    " set: ' + $_.Exception.Message) }\n";
            body += "try { [void](Run-Diskpart @('select disk 2', 'select partition 1', ('format quick fs=" +
                    fs + " label=\"' + " + label + " + '\"'))); Log '" + tag +
                    " diskpart ok' } catch { Log ('" + tag + " diskpart: ' + $_.Exception.Message) }\n";
        }
    }
    const JobRun r = run("Stand-in labels", body);
    ASSERT_TRUE(r.finished.success) << r.text();
    for (const LimitCase& c : LIMITS) {
        const std::string fs = c.file_system;
        const std::string at = fs + " " + std::to_string(c.limit);
        const std::string over = fs + " " + std::to_string(c.limit + 1);
        EXPECT_TRUE(r.has("LOG " + at + " format ok")) << r.text();
        EXPECT_TRUE(r.has("LOG " + at + " set ok")) << r.text();
        EXPECT_TRUE(r.has("LOG " + at + " diskpart ok")) << r.text();
        EXPECT_TRUE(r.has("LOG " + over + " format: Invalid Parameter")) << r.text();
        EXPECT_TRUE(r.has("LOG " + over + " set: Invalid Parameter")) << r.text();
        EXPECT_TRUE(r.has("LOG " + over +
                          " diskpart: diskpart: The volume label is not valid. Leaving DiskPart..."))
            << r.text();
    }
}

TEST_F(LabelsOnMachine, ErrorLinesAlwaysSaySomethingOnOneLine) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    struct Case {
        const char* name;
        std::string thrown;  // a PowerShell expression
        std::string expected;
    };
    const Case cases[] = {
        {"empty", "''", "Windows reported an error without a message."},
        {"only blanks and control characters", "(' ' + [char]0 + [char]0x2028)",
         "Windows reported an error without a message."},
        {"NUL", "('disk' + [char]0 + 'gone')", "disk gone"},
        {"next line", "('disk' + [char]0x85 + 'gone')", "disk gone"},
        {"line separator", "('disk' + [char]0x2028 + 'gone')", "disk gone"},
        {"paragraph separator", "('disk' + [char]0x2029 + 'gone')", "disk gone"},
        {"escape and line break", "('disk' + [char]27 + \"`r`n\" + 'gone')", "disk  gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JobRun r = run("Error", "throw (New-Object System.Exception " + c.thrown + ")\n");
        EXPECT_EQ(r.finished, (Finished{false, c.expected})) << r.text();
    }
}

}  // namespace
}  // namespace qm::test
