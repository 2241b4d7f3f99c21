// Make-Bootable, New-EspPartition and Test-BootReady on the boot-lab machine (see its
// description in sim/machines/boot-lab.json for what each disk holds).
#include <filesystem>
#include <regex>

#include "engine/bootable.h"
#include "engine/layout_plan.h"
#include "sim_job.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

MakeBootableRequest boot_request(std::uint32_t disk, std::uint32_t partition,
                                 BootMode mode = BootMode::Automatic) {
    MakeBootableRequest r;
    r.disk = disk;
    r.partition = partition;
    r.mode = mode;
    return r;
}

std::string done_text(std::uint32_t disk, std::uint32_t partition) {
    return "Disk " + std::to_string(disk) + " is now bootable from partition " +
           std::to_string(partition) + ".";
}

// The "bcdboot ..." log lines, with the temporary letters (which depend on what else is mounted)
// replaced by W: for Windows and S: for the system partition.
std::vector<std::string> bcdboot_lines(const JobRun& job) {
    static const std::regex command(R"(^bcdboot ([A-Z]):\\Windows /s ([A-Z]):(.*)$)");
    std::vector<std::string> out;
    for (const std::string& line : job.lines(EntryKind::Info)) {
        std::smatch m;
        if (std::regex_match(line, m, command)) {
            out.push_back("bcdboot W:\\Windows /s " +
                          std::string(m[1] == m[2] ? "W:" : "S:") + m[3].str());
        }
    }
    return out;
}

class BootJob : public SimJobTest {
protected:
    std::vector<std::uint64_t> sizes(std::uint32_t disk) {
        std::vector<std::uint64_t> out;
        const nlohmann::json parts = disk_of(state(), disk)["partitions"];
        for (const nlohmann::json& p : parts) {
            out.push_back(p["Size"].get<std::uint64_t>());
        }
        return out;
    }

    void expect_uefi_files(const fs::path& system) {
        EXPECT_TRUE(fs::exists(system / "EFI/Microsoft/Boot/bootmgfw.efi")) << system;
        EXPECT_TRUE(fs::exists(system / "EFI/Boot/bootx64.efi")) << system;
        EXPECT_NE(read_file(system / "EFI/Microsoft/Boot/BCD").find("firmware=UEFI"), std::string::npos);
    }

    // A new EFI system partition: typed, FAT32, labelled System, of the given size.
    void expect_new_esp(const nlohmann::json& p, std::uint64_t mb) {
        EXPECT_EQ(p["GptType"], GPT_ESP);
        EXPECT_EQ(p["Size"].get<std::uint64_t>(), mb * BYTES_PER_MB);
        EXPECT_EQ(p["volume"]["FileSystem"], "FAT32");
        EXPECT_EQ(p["volume"]["FileSystemLabel"], "System");
    }
};

TEST_F(BootJob, GptDiskWithAnEmptyEfiPartitionBecomesReady) {
    use_machine("boot-lab");
    // The boot check after the change gives the verdict as the job's closing message.
    const JobRun job = run(make_bootable_title(1),
                           make_bootable_body(boot_request(1, 3)) + boot_check_body(1));
    ASSERT_EQ(job.finished, (Finished{true, "Disk 1 looks ready to start Windows."}))
        << job.transcript();
    EXPECT_EQ(bcdboot_lines(job), std::vector<std::string>{"bcdboot W:\\Windows /s S: /f UEFI"});
    EXPECT_TRUE(job.has(EntryKind::Info, "Boot files successfully created."));
    EXPECT_TRUE(job.has(EntryKind::Success, "Successfully updated boot information."));
    EXPECT_TRUE(std::regex_match(job.lines(EntryKind::Success)[0],
                                 std::regex(R"(Boot files verified on [A-Z]: \(UEFI\))")))
        << job.transcript();
    for (const char* ok : {"Windows found on partition 3", "EFI system partition: partition 1 (100 MB)",
                           "Windows Boot Manager (UEFI) is present"}) {
        EXPECT_TRUE(job.has(EntryKind::Success, ok)) << ok;
    }
    EXPECT_TRUE(job.lines(EntryKind::Warning).empty()) << job.transcript();
    // The EFI partition was empty: bcdboot only works because the boot folder was made first.
    expect_uefi_files(volume_dir(1, 1));
    // Temporary letters are gone again.
    const nlohmann::json parts = disk_of(state(), 1)["partitions"];
    for (const nlohmann::json& p : parts) EXPECT_EQ(p["DriveLetter"], "");
}

TEST_F(BootJob, TheBcdbootLineQuotesArgumentsAsTheCommandLineDoes) {
    use_machine("boot-lab");
    // A language code holding blanks is one argument; unquoted it would read like more switches.
    MakeBootableRequest r = boot_request(1, 3);
    r.locale = "en-us /c /f BIOS";
    const JobRun job = run(make_bootable_title(1), make_bootable_body(r));
    EXPECT_EQ(bcdboot_lines(job),
              std::vector<std::string>{"bcdboot W:\\Windows /s S: /f UEFI /l \"en-us /c /f BIOS\""})
        << job.transcript();
}

TEST_F(BootJob, GptDiskWithoutEfiPartitionGetsOneInItsFreeSpace) {
    use_machine("boot-lab");
    const std::vector<std::uint64_t> before = sizes(2);
    const JobRun job = run(make_bootable_title(2), make_bootable_body(boot_request(2, 2)));
    ASSERT_EQ(job.finished, (Finished{true, done_text(2, 2)})) << job.transcript();
    EXPECT_EQ(job.steps(), (std::vector<std::string>{"Attempting to make the partition 2 bootable ...",
                                                     "Creating a 100 MB EFI partition..."}));
    EXPECT_TRUE(job.has(EntryKind::Success, "Created a 100 MB EFI partition (partition 3)"));
    const nlohmann::json parts = disk_of(state(), 2)["partitions"];
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1]["Size"].get<std::uint64_t>(), before[1]);  // Windows keeps its size
    expect_new_esp(parts[2], 100);
    expect_uefi_files(volume_dir(2, 3));
}

TEST_F(BootJob, FullGptDiskShrinksWindowsToMakeRoom) {
    use_machine("boot-lab");
    const std::vector<std::uint64_t> before = sizes(3);
    MakeBootableRequest r = boot_request(3, 1);
    r.locale = "en-us";
    r.fresh = true;
    const JobRun job = run(make_bootable_title(3), make_bootable_body(r));
    ASSERT_EQ(job.finished, (Finished{true, done_text(3, 1)})) << job.transcript();
    EXPECT_EQ(job.steps(),
              (std::vector<std::string>{"Attempting to make the partition 1 bootable ...",
                                        "Making room for an EFI partition (shrinking partition 1 by 104 MB)...",
                                        "Creating a 100 MB EFI partition..."}));
    EXPECT_EQ(bcdboot_lines(job),
              std::vector<std::string>{"bcdboot W:\\Windows /s S: /f UEFI /l en-us /c"});
    const nlohmann::json parts = disk_of(state(), 3)["partitions"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["Size"].get<std::uint64_t>(), before[0] - 104 * BYTES_PER_MB);
    expect_new_esp(parts[1], 100);
    const fs::path esp = volume_dir(3, 2);
    expect_uefi_files(esp);
    EXPECT_NE(read_file(esp / "EFI/Microsoft/Boot/BCD").find("fresh=yes"), std::string::npos);
    EXPECT_NE(read_file(esp / "EFI/Microsoft/Boot/BCD").find("locale=en-us"), std::string::npos);
}

TEST_F(BootJob, MbrDisksGetBiosOrUefiFilesOnTheirActivePartition) {
    use_machine("boot-lab");
    // Disk 4: NTFS Windows, nothing active (automatic, then both); disk 5: FAT32 active partition.
    const JobRun job = run(make_bootable_title(4),
                           make_bootable_body(boot_request(4, 1)) +
                               make_bootable_body(boot_request(4, 1, BootMode::Both)) +
                               make_bootable_body(boot_request(5, 2, BootMode::Uefi)));
    ASSERT_EQ(job.finished, (Finished{true, done_text(5, 2)})) << job.transcript();
    EXPECT_EQ(bcdboot_lines(job),
              (std::vector<std::string>{"bcdboot W:\\Windows /s W: /f BIOS",
                                        "bcdboot W:\\Windows /s W: /f BIOS",
                                        "bcdboot W:\\Windows /s S: /f UEFI"}));
    EXPECT_EQ(job.lines(EntryKind::Warning),
              std::vector<std::string>{
                  "The system partition is not FAT32, so only BIOS boot files can work here. Using BIOS."});
    EXPECT_TRUE(job.has(EntryKind::Success, "Marked partition 1 active (MBR boot partition)"));

    const nlohmann::json s = state();
    EXPECT_TRUE(disk_of(s, 4)["partitions"][0]["IsActive"].get<bool>());
    const fs::path windows4 = volume_dir(4, 1);
    EXPECT_TRUE(fs::exists(windows4 / "bootmgr"));
    EXPECT_NE(read_file(windows4 / "Boot/BCD").find("firmware=BIOS"), std::string::npos);
    EXPECT_FALSE(fs::exists(windows4 / "EFI"));
    // UEFI on MBR: the files go to the FAT32 active partition, not to Windows' partition.
    expect_uefi_files(volume_dir(5, 1));
    EXPECT_FALSE(fs::exists(volume_dir(5, 2) / "EFI"));
}

// Both writes BIOS files alone where the active partition is not FAT; the closing message says
// so instead of promising a disk every computer starts from.
TEST_F(BootJob, BothOnMbrClosesWithWhatWasWritten) {
    use_machine("boot-lab");
    struct Case {
        std::uint32_t disk;
        std::uint32_t partition;
        std::string done;
    };
    const Case cases[] = {
        {4, 1,
         "Disk 4 is now bootable from partition 1 on BIOS computers only: its active partition is "
         "not FAT32, so no UEFI boot files were written."},
        {5, 2, done_text(5, 2)},  // FAT32 active partition: both kinds written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disk);
        const JobRun job = run(make_bootable_title(c.disk),
                               make_bootable_body(boot_request(c.disk, c.partition, BootMode::Both)));
        EXPECT_EQ(job.finished, (Finished{true, c.done})) << job.transcript();
    }
}

// Each refusal ends the job before anything on the disks changes.
// A hidden EFI partition takes no access path from the Storage cmdlets: it is mounted through
// diskpart, and when removing the letter fails too, diskpart removes it.
TEST_F(BootJob, AHiddenEfiPartitionIsMountedAndReleasedThroughDiskpart) {
    use_machine("boot-lab", ".disks[1].partitions[0].IsHidden = true");
    fault({"cmdlet", "Remove-PartitionAccessPath", "The access path is not valid."});
    const JobRun job = run(make_bootable_title(1), make_bootable_body(boot_request(1, 3)));
    ASSERT_EQ(job.finished, (Finished{true, done_text(1, 3)})) << job.transcript();
    expect_uefi_files(volume_dir(1, 1));
    const nlohmann::json parts = disk_of(state(), 1)["partitions"];
    for (const nlohmann::json& p : parts) EXPECT_EQ(p["DriveLetter"], "") << job.transcript();
}

// bcdboot reports success but its files are not there: the check afterwards ends the job with an
// error, never with "now bootable".
TEST_F(BootJob, BootFilesMissingAfterBcdbootEndTheJobWithAnError) {
    use_machine("boot-lab");
    fault({"bcdboot-no-files"});
    const JobRun job = run(make_bootable_title(1), make_bootable_body(boot_request(1, 3)));
    EXPECT_FALSE(job.finished.success) << job.transcript();
    EXPECT_TRUE(std::regex_match(
        job.finished.message,
        std::regex(R"(The boot files are missing after bcdboot: [A-Z]:\\EFI\\Microsoft\\Boot\\bootmgfw\.efi, )"
                   R"([A-Z]:\\EFI\\Microsoft\\Boot\\BCD, [A-Z]:\\EFI\\Boot\\bootx64\.efi\.)")))
        << job.finished.message;
    EXPECT_FALSE(job.has(EntryKind::Success, "Successfully updated boot information."));
}

TEST_F(BootJob, Refusals) {
    use_machine("boot-lab");
    struct Case {
        const char* what;
        MakeBootableRequest request;
        const char* fault;  // a bcdboot failure, or nullptr
        const char* message;
    };
    MakeBootableRequest no_create = boot_request(2, 2);
    no_create.create_esp = false;
    const std::vector<Case> cases = {
        {"no Windows on the partition", boot_request(6, 2), nullptr,
         "Sorry, the partition you selected does not seem to contain a Windows installation!"},
        {"UEFI on MBR without a FAT32 system partition", boot_request(4, 1, BootMode::Uefi), nullptr,
         "UEFI needs a FAT32 system partition. On this MBR disk choose BIOS (legacy), or use a GPT disk."},
        {"BIOS on GPT", boot_request(1, 3, BootMode::Bios), nullptr,
         "GPT disks can only be booted in UEFI systems. Choose UEFI, or copy the disk to an MBR disk for "
         "older BIOS computers."},
        {"GPT without EFI partition and none to be made", no_create, nullptr,
         "This GPT disk does not have an EFI partition. Please create a 100MB EFI partition and then try "
         "this feature again."},
        {"bcdboot fails", boot_request(1, 3), "bcdboot",
         "Failed to make the partition 3 bootable (bcdboot returned 1)."},
    };
    for (const Case& c : cases) {
        if (c.fault != nullptr) fault({c.fault});
        const nlohmann::json before = state();
        const JobRun job = run(make_bootable_title(c.request.disk), make_bootable_body(c.request));
        EXPECT_EQ(job.finished, (Finished{false, c.message})) << c.what << "\n" << job.transcript();
        const nlohmann::json after = state();
        EXPECT_EQ(after["disks"], before["disks"]) << c.what;
        if (c.fault != nullptr) {
            EXPECT_TRUE(job.has(EntryKind::Info, "Failure when attempting to copy boot files."))
                << job.transcript();
        }
    }
}

TEST_F(BootJob, BootCheckVerdicts) {
    use_machine("boot-lab");
    // The closing message is the last check's verdict; the RAW disk's check shows in its lines.
    const JobRun job = run(boot_check_title(7), boot_check_body(8) + boot_check_body(7));
    EXPECT_EQ(job.finished,
              (Finished{true, "Disk 7 is not ready to start Windows yet. Use Make bootable to fix it."}))
        << job.transcript();
    EXPECT_TRUE(job.has(EntryKind::Info, "Partition style: RAW"));
    EXPECT_EQ(job.lines(EntryKind::Warning),
              (std::vector<std::string>{"No Windows installation was found on this disk.",
                                        "This disk is not initialized.",
                                        "The boot menu (BCD) is missing."}))
        << job.transcript();
    EXPECT_TRUE(job.has(EntryKind::Success, "Windows found on partition 3"));
    EXPECT_TRUE(job.has(EntryKind::Success, "Windows Boot Manager (UEFI) is present"));

    // The running system disk is ready.
    const JobRun system = run(boot_check_title(0), boot_check_body(0));
    EXPECT_EQ(system.finished, (Finished{true, "Disk 0 looks ready to start Windows."}))
        << system.transcript();
}

}  // namespace
}  // namespace qm
