// The texts of the disk copy, partition copy, make-bootable and boot-check operations.
#include <gtest/gtest.h>

#include "engine/bootable.h"
#include "engine/disk_copy.h"
#include "engine/partition_copy.h"

namespace qm {
namespace {

PlanEntry row(std::uint32_t source, std::string role, std::string fs, std::string label,
              std::uint64_t offset_mb, std::uint64_t size_mb, std::uint64_t used) {
    PlanEntry e;
    e.name = "x";
    e.source_number = source;
    e.role = std::move(role);
    e.fs = std::move(fs);
    e.label = std::move(label);
    e.offset_mb = offset_mb;
    e.size_mb = size_mb;
    e.used_bytes = used;
    e.copy = true;
    return e;
}

TEST(DiskCopyBody, PlanRowsCarryBytesQuotedTextsAndFlags) {
    struct Case {
        const char* what;
        PlanEntry entry;
        const char* want;
    };
    PlanEntry active = row(2, "data", "NTFS", "", 1, 2, 0);
    active.active = true;
    active.hidden = true;
    PlanEntry added = row(0, "efi", "FAT32", "System", 1, 100, 0);  // copy set, but no source
    PlanEntry reserved = row(2, "msr", "", "", 101, 16, 0);
    reserved.copy = false;
    const std::vector<Case> cases = {
        {"quote in the label doubled", row(3, "data", "NTFS", "Bob's disk", 117, 499882, 52428800000),
         "  [pscustomobject]@{ N = 3; Offset = [uint64]122683392; Size = [uint64]524164268032; "
         "Max = $false; Role = 'data'; Fs = 'NTFS'; Label = 'Bob''s disk'; Active = $false; "
         "Hidden = $false; Copy = $true; Used = [double]52428800000 }"},
        {"active and hidden, empty label", active,
         "  [pscustomobject]@{ N = 2; Offset = [uint64]1048576; Size = [uint64]2097152; "
         "Max = $false; Role = 'data'; Fs = 'NTFS'; Label = ''; Active = $true; "
         "Hidden = $true; Copy = $true; Used = [double]0 }"},
        {"an added partition is never copied", added,
         "  [pscustomobject]@{ N = 0; Offset = [uint64]1048576; Size = [uint64]104857600; "
         "Max = $false; Role = 'efi'; Fs = 'FAT32'; Label = 'System'; Active = $false; "
         "Hidden = $false; Copy = $false; Used = [double]0 }"},
        {"reserved partition without files", reserved,
         "  [pscustomobject]@{ N = 2; Offset = [uint64]105906176; Size = [uint64]16777216; "
         "Max = $false; Role = 'msr'; Fs = ''; Label = ''; Active = $false; "
         "Hidden = $false; Copy = $false; Used = [double]0 }"},
        {"curly quote in the label doubled too", row(1, "data", "NTFS", "Bob\xE2\x80\x99s", 1, 1, 0),
         "  [pscustomobject]@{ N = 1; Offset = [uint64]1048576; Size = [uint64]1048576; "
         "Max = $false; Role = 'data'; Fs = 'NTFS'; Label = 'Bob\xE2\x80\x99\xE2\x80\x99s'; "
         "Active = $false; Hidden = $false; Copy = $true; Used = [double]0 }"},
    };
    for (const Case& c : cases) EXPECT_EQ(plan_row_text(c.entry), c.want) << c.what;
}

TEST(DiskCopyBody, WholeBody) {
    DiskCopyRequest r;
    r.source_disk = 0;
    r.target_disk = 3;
    r.style = "MBR";
    r.plan = {row(3, "data", "NTFS", "Windows", 1, 1000, 5), row(4, "recovery", "NTFS", "", 1001, 600, 7)};
    r.bootable = true;
    r.shutdown = false;
    r.snap = true;
    r.full = true;
    EXPECT_EQ(disk_copy_body(r),
              "$Plan = @(\n" + plan_row_text(r.plan[0]) + "\n" + plan_row_text(r.plan[1]) +
                  "\n)\nInvoke-Quillmoor 0 3 'MBR' $Plan $true $false $true $true\n");
    r.plan.clear();
    r.bootable = false;
    r.shutdown = true;
    r.snap = false;
    r.full = false;
    r.style = "GPT";
    EXPECT_EQ(disk_copy_body(r), "$Plan = @(\n)\nInvoke-Quillmoor 0 3 'GPT' $Plan $false $true $false $false\n");
    EXPECT_EQ(disk_copy_title(1, 12), "Copying disk 1 to disk 12");
}

TEST(PartitionCopyBody, ValuesAndTitle) {
    PartitionCopyRequest r;
    r.source_disk = 1;
    r.source_partition = 2;
    r.dest_disk = 4;
    r.dest_partition = 5;
    r.format_first = true;
    r.fs = "NTFS";
    r.label = "It's mine";
    r.bootable = false;
    r.snap = true;
    EXPECT_EQ(partition_copy_body(r),
              "Invoke-PartitionCopy 1 2 4 5 $true 'NTFS' 'It''s mine' $false $true\n");
    EXPECT_EQ(partition_copy_title(r), "Copying partition 2 to disk 4 partition 5");
    r.format_first = false;
    r.fs = "FAT32";
    r.label = "";
    r.bootable = true;
    r.snap = false;
    EXPECT_EQ(partition_copy_body(r), "Invoke-PartitionCopy 1 2 4 5 $false 'FAT32' '' $true $false\n");
}

TEST(MakeBootableBody, ModesLanguageAndClosingMessage) {
    struct Case {
        BootMode mode;
        std::string locale;
        bool create_esp, fresh, verify;
        const char* first_line;
    };
    const std::vector<Case> cases = {
        {BootMode::Automatic, "", true, false, true, "Make-Bootable 2 3 'auto' $true '' $false $true\n"},
        {BootMode::Uefi, "en-us", false, true, false, "Make-Bootable 2 3 'UEFI' $false 'en-us' $true $false\n"},
        {BootMode::Bios, "de-de", true, false, true, "Make-Bootable 2 3 'BIOS' $true 'de-de' $false $true\n"},
        {BootMode::Both, "x'y", true, true, true, "Make-Bootable 2 3 'ALL' $true 'x''y' $true $true\n"},
    };
    for (const Case& c : cases) {
        MakeBootableRequest r;
        r.disk = 2;
        r.partition = 3;
        r.mode = c.mode;
        r.locale = c.locale;
        r.create_esp = c.create_esp;
        r.fresh = c.fresh;
        r.verify = c.verify;
        // Both may end up as BIOS alone on an MBR disk: the closing message then says so.
        const std::string both_line =
            c.mode == BootMode::Both
                ? "if ($script:BootFirmware -eq 'BIOS') { $script:Done = 'Disk 2 is now bootable "
                  "from partition 3 on BIOS computers only: its active partition is not FAT32, so "
                  "no UEFI boot files were written.' }\n"
                : "";
        EXPECT_EQ(make_bootable_body(r),
                  std::string(c.first_line) +
                      "$script:Done = 'Disk 2 is now bootable from partition 3.'\n" + both_line);
    }
    EXPECT_EQ(make_bootable_title(2), "Making disk 2 bootable");
}

TEST(BootCheckBody, OneLine) {
    EXPECT_EQ(boot_check_body(7), "Test-BootReady 7\n");
    EXPECT_EQ(boot_check_title(7), "Checking boot files of disk 7");
}

}  // namespace
}  // namespace qm
