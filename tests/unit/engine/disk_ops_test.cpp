// Bodies and titles of the disk operations.
#include <gtest/gtest.h>

#include <string>

#include "engine/disk_ops.h"

namespace qm {
namespace {

const std::string CRITICAL_DISK_LINE =
    "if ($d.IsBoot -or $d.IsSystem) { throw 'Operation not supported on a critical disk.' }\n";

TEST(EraseDisk, WithoutZeroFillOrInitialising) {
    EXPECT_EQ(erase_disk_script({4, false, false, DiskStyle::Gpt}),
              "Step 'Preparing to erase disk 4 ...'\n"
              "$d = Get-Disk -Number 4\n" +
                  CRITICAL_DISK_LINE + "Enable-DiskWrites 4\n" +
                  "if ((Style-Of $d) -ne 'RAW') { Step 'Erasing the disk...'; Clear-Disk -Number 4 "
                  "-RemoveData -RemoveOEM -Confirm:$false }\n"
                  "Ok 'Successfully erased the target disk'\n"
                  "$script:Done = 'Disk 4 was erased.'\n");
    EXPECT_EQ(erase_disk_title({4}), "Erasing disk 4");
}

TEST(EraseDisk, ZeroFillAndInitialiseAsMbr) {
    const std::string body = erase_disk_script({2, true, true, DiskStyle::Mbr});
    // A RAW disk is initialised first so that it can be cleared; the library's zeroing picks the
    // cmdlet or the MSFT_Disk Clear method and reports progress meanwhile.
    EXPECT_NE(body.find("if ((Style-Of $d) -eq 'RAW') { Initialize-Disk -Number 2 -PartitionStyle GPT -Confirm:$false }\n"
                        "Step 'Erasing the disk...'\n"
                        "Clear-DiskWithZeros 2\n"),
              std::string::npos) << body;
    EXPECT_NE(body.find("Ok 'Successfully erased the target disk'\n"
                        "Step 'Initializing the disk...'\n"
                        "Initialize-Disk -Number 2 -PartitionStyle MBR -Confirm:$false\n"
                        "Ok 'Successfully initialized the target disk'\n"
                        "$script:Done = 'Disk 2 was erased.'\n"),
              std::string::npos) << body;
}

TEST(ConvertDisk, TargetStyleFollowsTheCurrentOne) {
    EXPECT_EQ(convert_target_style("GPT"), DiskStyle::Mbr);
    EXPECT_EQ(convert_target_style("gpt"), DiskStyle::Mbr);
    EXPECT_EQ(convert_target_style("MBR"), DiskStyle::Gpt);
    EXPECT_EQ(convert_target_style("RAW"), DiskStyle::Gpt);
    EXPECT_EQ(convert_target_style(""), DiskStyle::Gpt);
    EXPECT_EQ(convert_disk_title(3, DiskStyle::Mbr), "Converting disk 3 to MBR");
}

TEST(ConvertDisk, Body) {
    EXPECT_EQ(convert_disk_script(3, DiskStyle::Mbr),
              "Step 'Converting disk 3 to MBR ...'\n"
              "$d = Get-Disk -Number 3\n" +
                  CRITICAL_DISK_LINE + "Enable-DiskWrites 3\n" +
                  "if ((Style-Of $d) -eq 'RAW') { Initialize-Disk -Number 3 -PartitionStyle MBR -Confirm:$false }\n"
                  "else {\n"
                  "  if (@(Get-Partition -DiskNumber 3 -ErrorAction SilentlyContinue | Where-Object "
                  "{ \"$($_.GptType)\" -ne $MSR }).Count -gt 0) { throw 'Cannot convert the style "
                  "of a disk with data or other known partitions on it.' }\n"
                  "  Set-Disk -Number 3 -PartitionStyle MBR\n"
                  "}\n"
                  "Ok \"Successfully converted the disk's partition style.\"\n"
                  "$script:Done = 'Disk 3 now uses MBR.'\n");
}

TEST(EjectDisk, OneEjectLinePerLetterInOrder) {
    const std::string body =
        eject_disk_script(5, {*DriveLetter::from('E'), *DriveLetter::from('f')});
    EXPECT_EQ(body.substr(0, body.find("Start-Sleep")),
              "Step 'Ejecting the selected disk...'\n"
              "$sh = New-Object -ComObject Shell.Application\n"
              "try { $sh.Namespace(17).ParseName('E:').InvokeVerb('Eject') } catch {}\n"
              "try { $sh.Namespace(17).ParseName('F:').InvokeVerb('Eject') } catch {}\n");
    // Afterwards every letter is looked at again before the disk is called safe to remove.
    EXPECT_NE(body.find("$left = @('E', 'F') | Where-Object"), std::string::npos) << body;
    EXPECT_EQ(eject_disk_title(5), "Ejecting disk 5");
}

}  // namespace
}  // namespace qm
