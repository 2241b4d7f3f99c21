// Bodies and titles of the partition operations: value forms, conditional lines and quoting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/partition_choices.h"
#include "engine/partition_ops.h"

namespace qm {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        lines.push_back(text.substr(start, nl - start));
    }
    EXPECT_EQ(start, text.size()) << "every body line ends with a line feed";
    return lines;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

DriveLetter letter(char c) { return *DriveLetter::from(c); }

TEST(DriveLetterValue, OnlyLettersGetIn) {
    EXPECT_EQ(DriveLetter::from('e')->value(), 'E');
    EXPECT_EQ(DriveLetter::from('Z')->value(), 'Z');
    for (char c : {'\'', '1', ' ', '\0', ':', '@', '[', '`', '{'}) {
        EXPECT_FALSE(DriveLetter::from(c).has_value()) << int(c);
    }
    EXPECT_FALSE(DriveLetter::from(std::optional<char>()).has_value());
}

TEST(CreatePartition, GptWithEfiTypeIsCreatedBasicAndRetypedAfterFormatting) {
    CreatePartitionRequest r;
    r.disk = 2;
    r.gpt = true;
    r.offset = 17408;
    r.use_all_space = false;
    r.size_mb = 500;
    r.type_index = 1;  // EFI system
    r.format = true;
    r.file_system_index = 1;  // FAT32
    r.label = "Bob's disk";
    r.letter = letter('s');
    const std::string body = create_partition_script(r);
    EXPECT_EQ(lines_of(body), (std::vector<std::string>{
        "Step 'Creating a partition on disk 2 ...'",
        "Assert-LabelFits 'Bob''s disk' 'FAT32'",
        "$np = @{ DiskNumber = 2; Offset = [uint64]17408 }",
        "$np.Size = [uint64]524288000",
        "$np.GptType = '{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}'",
        "$p = New-Partition @np",
        "$n = [int]$p.PartitionNumber",
        "Ok \"Successfully created the partition $n\"",
        "Step \"Formatting the partition $n\"",
        "try { Format-Part 2 $n 'FAT32' 'Bob''s disk' $false $false 0; Ok \"Successfully formatted "
        "the partition $n\" } catch { throw (\"Partition $n was created, but it could not be "
        "formatted, so it did not get the drive letter S: or the EFI system type: format it or "
        "delete it. \" + $_.Exception.Message) }",
        "try { Set-Partition -DiskNumber 2 -PartitionNumber $n -NewDriveLetter 'S' -Confirm:$false } "
        "catch { Warn "
        "'The partition was created, but the drive letter could not be assigned.' }",
        "Set-Partition -DiskNumber 2 -PartitionNumber $n -GptType "
        "'{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}' -Confirm:$false",
        "$script:Done = \"Partition $n was created.\"",
    }));
    EXPECT_EQ(create_partition_title(r), "Creating a partition on disk 2");
}

TEST(CreatePartition, ConditionalLines) {
    struct Case {
        const char* name;
        CreatePartitionRequest request;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    CreatePartitionRequest mbr_active;
    mbr_active.disk = 3;
    mbr_active.gpt = false;
    mbr_active.active = true;
    mbr_active.type_index = 1;  // ignored on MBR
    mbr_active.format = false;
    CreatePartitionRequest mbr_plain = mbr_active;
    mbr_plain.active = false;
    mbr_plain.hidden = true;
    CreatePartitionRequest gpt_basic;
    gpt_basic.disk = 1;
    gpt_basic.active = true;  // ignored on GPT
    gpt_basic.type_index = 0;
    gpt_basic.large_frs = true;
    CreatePartitionRequest gpt_recovery = gpt_basic;
    gpt_recovery.type_index = 3;
    gpt_recovery.format = false;
    gpt_recovery.hidden = true;
    const Case cases[] = {
        {"MBR active",
         mbr_active,
         {"$np.IsActive = $true\n", "$np.UseMaximumSize = $true\n"},
         {"GptType", "Format-Part", "IsHidden", "NewDriveLetter", "$np.Size"}},
        {"MBR hidden",
         mbr_plain,
         {"Set-Partition -DiskNumber 3 -PartitionNumber $n -IsHidden $true -Confirm:$false\n"},
         {"GptType", "IsActive"}},
        {"GPT basic formatted",
         gpt_basic,
         {"$np.GptType = '{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}'\n",
          "Format-Part 1 $n 'NTFS' '' $false $true 0;"},
         {"-GptType", "IsActive", "IsHidden"}},
        {"GPT recovery hidden",
         gpt_recovery,
         {"-GptType '{de94bba4-06d1-4d40-a16a-bfd50179d6ac}' -Confirm:$false\n",
          "-IsHidden $true -Confirm:$false\n"},
         {"Format-Part"}},
    };
    for (const Case& c : cases) {
        const std::string body = create_partition_script(c.request);
        for (const std::string& part : c.present) {
            EXPECT_NE(body.find(part), std::string::npos) << c.name << ": " << part << "\n" << body;
        }
        for (const std::string& part : c.absent) {
            EXPECT_EQ(body.find(part), std::string::npos) << c.name << ": " << part << "\n" << body;
        }
    }
}

TEST(DeletePartition, RefusesCriticalPartitionsBeforeRemoving) {
    EXPECT_EQ(delete_partition_script(1, 4),
              "Step 'Deleting the partition 4 ...'\n"
              "$p = Get-Part 1 4\n"
              "if ($p.IsBoot -or $p.IsSystem) { throw 'The operation is not allowed on a system or "
              "critical partition.' }\n"
              "Remove-Partition -DiskNumber 1 -PartitionNumber 4 -Confirm:$false\n"
              "Ok 'Successfully deleted the partition 4'\n"
              "$script:Done = 'Partition 4 was deleted.'\n");
    EXPECT_EQ(delete_partition_title(1, 4), "Deleting partition 4 of disk 1");
}

TEST(FormatPartition, ValueForms) {
    FormatPartitionRequest quick_fat;
    quick_fat.disk = 2;
    quick_fat.partition = 1;
    quick_fat.file_system_index = 1;
    quick_fat.label = "USB";
    quick_fat.quick = true;
    quick_fat.large_frs = true;  // passed on; Format-Part ignores it for FAT32
    FormatPartitionRequest full_ntfs;
    full_ntfs.disk = 0;
    full_ntfs.partition = 3;
    full_ntfs.file_system_index = 0;
    full_ntfs.label = "'";
    full_ntfs.quick = false;
    full_ntfs.allocation_unit_index = 5;
    full_ntfs.letter = letter('G');
    FormatPartitionRequest refs_2mb = full_ntfs;
    refs_2mb.file_system_index = 3;
    refs_2mb.allocation_unit_index = 6;
    refs_2mb.label = "";
    refs_2mb.letter.reset();

    struct Case {
        FormatPartitionRequest request;
        std::string format_line;
        std::string done_line;
        bool letter_line;
    };
    const Case cases[] = {
        {quick_fat, "Format-Part 2 1 'FAT32' 'USB' $false $true 0",
         "$script:Done = 'Partition 1 was formatted as FAT32.'", false},
        {full_ntfs, "Format-Part 0 3 'NTFS' '''' $true $false 65536",
         "$script:Done = 'Partition 3 was formatted as NTFS.'", true},
        {refs_2mb, "Format-Part 0 3 'ReFS' '' $true $false 2097152",
         "$script:Done = 'Partition 3 was formatted as ReFS.'", false},
    };
    for (const Case& c : cases) {
        const auto lines = lines_of(format_partition_script(c.request));
        ASSERT_EQ(lines.size(), c.letter_line ? 8u : 7u);
        EXPECT_EQ(lines[2], "if ($p.IsBoot -or $p.IsSystem) { throw 'The operation is not allowed "
                            "on a system or critical partition.' }");
        EXPECT_EQ(lines[4], c.format_line);
        EXPECT_EQ(lines.back(), c.done_line);
        if (c.letter_line) {
            EXPECT_EQ(lines[6], "try { Set-Partition -DiskNumber 0 -PartitionNumber 3 "
                                "-NewDriveLetter 'G' -Confirm:$false } catch { Warn 'The partition was formatted, "
                                "but the drive letter could not be assigned.' }");
        }
    }
    EXPECT_EQ(format_partition_title(full_ntfs), "Formatting partition 3 of disk 0");
}

TEST(ResizePartition, SizeInBytesAndPlainMegabytesInTheMessage) {
    EXPECT_EQ(resize_partition_script({1, 4, 120000}),
              "Step 'Resizing the partition 4 ...'\n"
              "Resize-Partition -DiskNumber 1 -PartitionNumber 4 -Size ([uint64]125829120000) "
              "-Confirm:$false\n"
              "Ok 'The partition was resized.'\n"
              "$script:Done = 'Partition 4 is now 120000 MB.'\n");
    EXPECT_EQ(resize_partition_title({1, 4, 120000}), "Resizing partition 4 of disk 1");
}

UpdatePartitionRequest update(std::optional<std::string> label, std::optional<DriveLetter> current,
                              bool remove, std::optional<DriveLetter> wanted) {
    UpdatePartitionRequest r;
    r.disk = 1;
    r.partition = 2;
    r.new_label = std::move(label);
    r.current_letter = current;
    r.remove_letter = remove;
    r.new_letter = wanted;
    return r;
}

TEST(UpdatePartition, OnlyChangesAreWritten) {
    struct Case {
        const char* name;
        UpdatePartitionRequest request;
        std::vector<std::string> expected;
    };
    const std::string done = "$script:Done = 'Partition 2 was updated.'";
    const Case cases[] = {
        {"nothing changed", update(std::nullopt, letter('E'), false, letter('E')), {done}},
        {"label with an apostrophe",
         update(std::string("Bob's"), letter('E'), false, std::nullopt),
         {"$v = Get-Part 1 2 | Get-Volume",
          "Assert-LabelFits 'Bob''s' \"$($v.FileSystem)\"",
          "$v | Set-Volume -NewFileSystemLabel 'Bob''s'",
          "Ok 'The label was successfully changed!'", done}},
        {"empty label", update(std::string(""), std::nullopt, false, std::nullopt),
         {"$v = Get-Part 1 2 | Get-Volume",
          "Assert-LabelFits '' \"$($v.FileSystem)\"",
          "$v | Set-Volume -NewFileSystemLabel ''",
          "Ok 'The label was successfully changed!'", done}},
        {"new letter", update(std::nullopt, letter('E'), false, letter('k')),
         {"Set-Partition -DiskNumber 1 -PartitionNumber 2 -NewDriveLetter 'K' -Confirm:$false",
          "Ok 'The drive letter was successfully changed!'", done}},
        {"first letter", update(std::nullopt, std::nullopt, false, letter('K')),
         {"Set-Partition -DiskNumber 1 -PartitionNumber 2 -NewDriveLetter 'K' -Confirm:$false",
          "Ok 'The drive letter was successfully changed!'", done}},
        {"removal wins over a new letter", update(std::nullopt, letter('E'), true, letter('K')),
         {"Remove-PartitionAccessPath -DiskNumber 1 -PartitionNumber 2 -AccessPath 'E:\\' -Confirm:$false",
          "Ok 'The drive letter was successfully removed!'", done}},
        {"nothing to remove", update(std::nullopt, std::nullopt, true, std::nullopt), {done}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_of(update_partition_script(c.request)), c.expected) << c.name;
    }
    EXPECT_EQ(update_partition_title(update(std::nullopt, std::nullopt, false, std::nullopt)), "Updating partition 2 of disk 1");
}

TEST(PartitionOptions, OnlyChangedAttributesInTheirOrder) {
    PartitionOptionsRequest only_hidden{3, 1, {false, false}, {true, true}, {false, false}, {false, true}};
    EXPECT_EQ(lines_of(partition_options_script(only_hidden)),
              (std::vector<std::string>{
                  "Set-Partition -DiskNumber 3 -PartitionNumber 1 -IsHidden $true -Confirm:$false",
                  "Ok \"The partition's hidden attribute was changed\"",
                  "$script:Done = 'Partition 1 was updated.'"}));

    PartitionOptionsRequest all{3, 1, {false, true}, {true, false}, {true, false}, {true, false}};
    const std::string body = partition_options_script(all);
    const auto read_only = body.find("-IsReadOnly $true -Confirm:$false\nOk \"The partition's read only attribute was changed\"\n");
    const auto no_letter = body.find("-NoDefaultDriveLetter $false -Confirm:$false\nOk \"The partition's NoDefaultDriveLetter attribute was changed\"\n");
    const auto active = body.find("-IsActive $false -Confirm:$false\nOk 'The partition active flag was changed'\n");
    const auto hidden = body.find("-IsHidden $false -Confirm:$false\nOk \"The partition's hidden attribute was changed\"\n");
    ASSERT_NE(read_only, std::string::npos) << body;
    ASSERT_NE(no_letter, std::string::npos) << body;
    ASSERT_NE(active, std::string::npos) << body;
    ASSERT_NE(hidden, std::string::npos) << body;
    EXPECT_LT(read_only, no_letter);
    EXPECT_LT(no_letter, active);
    EXPECT_LT(active, hidden);
    EXPECT_EQ(count(body, "Set-Partition"), 4u);

    PartitionOptionsRequest unchanged{3, 1, {true, true}, {false, false}, {true, true}, {false, false}};
    EXPECT_EQ(partition_options_script(unchanged), "$script:Done = 'Partition 1 was updated.'\n");
    EXPECT_EQ(partition_options_title(unchanged), "Updating partition 1 of disk 3");
}

TEST(RepairVolume, ModeSwitchesAndTheResultInTheMessage) {
    const char* switches[] = {"-Scan", "-SpotFix", "-OfflineScanAndFix"};
    for (std::size_t mode = 0; mode < 3; ++mode) {
        EXPECT_EQ(repair_volume_script(letter('d'), mode),
                  std::string("Step 'Checking volume D: ...'\n") +
                      "$r = Repair-Volume -DriveLetter D " + switches[mode] + " -Confirm:$false\n" +
                      "Log \"Result: $r\"\n" +
                      "$script:Done = switch (\"$r\") {\n"
                      "  'NoErrorsFound' { 'No errors were found.' }\n"
                      "  'ErrorsFixed' { 'Errors were found and fixed.' }\n"
                      "  'ErrorsFound' { 'Errors were found: repair the volume with \"Fix errors on "
                      "the disk\" to fix them.' }\n"
                      "  default { \"Windows reported $r.\" }\n"
                      "}\n");
    }
    EXPECT_EQ(repair_volume_title(letter('D')), "Checking volume D:");
}

TEST(OptimizeVolume, VerboseMessagesBecomeLogLines) {
    EXPECT_EQ(optimize_volume_script(letter('E')),
              "Step 'Optimizing volume E: (trim on SSDs, defragment on hard drives) ...'\n"
              "Optimize-Volume -DriveLetter E -Verbose -Confirm:$false 4>&1 | ForEach-Object { Log \"$_\" }\n"
              "$script:Done = 'Volume E: was optimized.'\n");
    EXPECT_EQ(optimize_volume_title(letter('E')), "Optimizing E:");
}

TEST(PartitionChoices, IndexPastTheEndMeansTheFirstEntry) {
    EXPECT_EQ(choice_at(FORMAT_FILE_SYSTEMS, 3), "ReFS");
    EXPECT_EQ(choice_at(FORMAT_FILE_SYSTEMS, 4), "NTFS");
    EXPECT_EQ(choice_at(ALLOCATION_UNITS, 99).bytes, 0u);
    EXPECT_EQ(choice_at(REPAIR_MODES, 7).switch_text, "-Scan");
}

}  // namespace
}  // namespace qm
