// The disk operations' bodies, run against simulated machines.
#include <filesystem>

#include "engine/disk_ops.h"
#include "engine/partition_choices.h"
#include "ops_machine.h"

namespace qm::test {
namespace {

using DiskOpsOnMachine = OpsMachine;

const std::string CRITICAL_DISK = "Operation not supported on a critical disk.";

TEST_F(DiskOpsOnMachine, ZeroFillReportsHowMuchOfTheDiskWasWritten) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    // Windows writes the zeros in one call that reports nothing; the disk's write counter grows
    // meanwhile (here in twenty steps over about four seconds), and the job reads it each second.
    fault({"slow-zero", "200"});
    const EraseDiskRequest zero{1, true, false, DiskStyle::Gpt};
    const JobRun erased = run(erase_disk_title(zero), erase_disk_script(zero));
    EXPECT_EQ(erased.finished, (Finished{true, "Disk 1 was erased."})) << erased.text();
    ASSERT_FALSE(erased.progress.empty()) << erased.text();
    for (std::size_t i = 0; i < erased.progress.size(); ++i) {
        EXPECT_GT(erased.progress[i], 0.0f) << i;
        EXPECT_LE(erased.progress[i], 0.99f) << "100 only once Windows has finished";
        if (i > 0) {
            EXPECT_GE(erased.progress[i], erased.progress[i - 1]) << i;
        }
    }
    EXPECT_EQ(disk(state(), 1).at("bytes_written"), disk(state(), 1).at("Size"));

    // An error inside the zeroing's own runspace still ends the job with Windows' words.
    fault({"cmdlet", "Invoke-CimMethod", "The device is not ready."});
    const EraseDiskRequest stick{2, true, false, DiskStyle::Gpt};
    const JobRun failed = run(erase_disk_title(stick), erase_disk_script(stick));
    EXPECT_EQ(failed.finished, (Finished{false, "The device is not ready."})) << failed.text();
}

TEST_F(DiskOpsOnMachine, EraseWithAndWithoutInitialising) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    const auto data_dir = volume_file(partition(state(), 1, 2), "Documents/taxes-2024.pdf");
    ASSERT_TRUE(std::filesystem::exists(data_dir));

    // Disk 1 with zero fill, not initialised afterwards: left RAW, its files gone.
    const EraseDiskRequest zero{1, true, false, DiskStyle::Gpt};
    const JobRun erased = run(erase_disk_title(zero), erase_disk_script(zero));
    EXPECT_EQ(erased.finished, (Finished{true, "Disk 1 was erased."})) << erased.text();
    EXPECT_TRUE(erased.has("STEP Erasing the disk...")) << erased.text();
    EXPECT_TRUE(erased.has("OK Successfully erased the target disk")) << erased.text();
    auto s = state();
    EXPECT_EQ(disk(s, 1).at("PartitionStyle"), "RAW");
    EXPECT_TRUE(disk(s, 1).at("partitions").empty());
    EXPECT_FALSE(std::filesystem::exists(data_dir));

    // Zero fill on the now RAW disk still overwrites it: initialised, then cleared with zeros.
    const JobRun zero_again = run(erase_disk_title(zero), erase_disk_script(zero));
    EXPECT_EQ(zero_again.finished, (Finished{true, "Disk 1 was erased."})) << zero_again.text();
    s = state();
    ASSERT_EQ(s.at("records").at("zero_fill").size(), 2u);
    EXPECT_EQ(s.at("records").at("zero_fill")[1].at("disk"), 1);
    EXPECT_EQ(disk(s, 1).at("PartitionStyle"), "RAW");

    // A RAW disk is not cleared again without zero fill, and the job still reports success.
    const EraseDiskRequest plain{1, false, false, DiskStyle::Gpt};
    const JobRun again = run(erase_disk_title(plain), erase_disk_script(plain));
    EXPECT_EQ(again.finished, (Finished{true, "Disk 1 was erased."})) << again.text();
    EXPECT_FALSE(again.has("STEP Erasing the disk...")) << again.text();
    EXPECT_TRUE(again.has("OK Successfully erased the target disk")) << again.text();

    // The USB stick, initialised as MBR afterwards: an empty MBR disk.
    const EraseDiskRequest mbr{2, false, true, DiskStyle::Mbr};
    const JobRun initialised = run(erase_disk_title(mbr), erase_disk_script(mbr));
    EXPECT_EQ(initialised.finished, (Finished{true, "Disk 2 was erased."})) << initialised.text();
    EXPECT_TRUE(initialised.has("OK Successfully initialized the target disk")) << initialised.text();
    s = state();
    EXPECT_EQ(disk(s, 2).at("PartitionStyle"), "MBR");
    EXPECT_TRUE(disk(s, 2).at("partitions").empty());

    // The system disk is refused before anything changes.
    const auto before = disk(s, 0);
    const EraseDiskRequest system{0, false, true, DiskStyle::Gpt};
    const JobRun refused = run(erase_disk_title(system), erase_disk_script(system));
    EXPECT_EQ(refused.finished, (Finished{false, CRITICAL_DISK})) << refused.text();
    EXPECT_EQ(disk(state(), 0), before);
}

// Zero fill goes through the MSFT_Disk Clear method, whose refusals are return codes: the zeroing
// fails with the code's documented text, and the disk keeps its partitions. (Erase brings a disk
// online and writable before it gets here; the zeroing alone shows what Windows would say.)
TEST_F(DiskOpsOnMachine, ZeroFillRefusalsShowTheMethodsText) {
    struct Case {
        const char* filter;
        const char* message;
    };
    const Case cases[] = {
        {".disks[1].IsReadOnly = true", "The disk is read only."},
        {".disks[1].IsOffline = true", "The disk is offline."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        ASSERT_NO_FATAL_FAILURE(make_machine("default", c.filter));
        const JobRun r = run("Zeroing disk 1", "Clear-DiskWithZeros 1\n");
        EXPECT_EQ(r.finished, (Finished{false, c.message})) << r.text();
        EXPECT_FALSE(disk(state(), 1).at("partitions").empty());
    }
}

// Windows clears, initialises and converts only a disk that is online and writable (41003,
// 41002); erase and convert bring it there first, as the disk copy does for its target.
TEST_F(DiskOpsOnMachine, EraseAndConvertBringTheDiskOnlineAndWritableFirst) {
    const std::string empty_gpt_3 = ".disks[3].PartitionStyle = \"GPT\" | ";
    struct Case {
        const char* name;
        std::string filter;
        int number;
        bool erase;  // else convert
        EraseDiskRequest request;
        std::string done;
        std::string style;
    };
    const Case cases[] = {
        {"erase and initialise an offline disk", ".disks[1].IsOffline = true", 1, true,
         {1, false, true, DiskStyle::Mbr}, "Disk 1 was erased.", "MBR"},
        {"zero fill a read-only disk", ".disks[1].IsReadOnly = true", 1, true,
         {1, true, false, DiskStyle::Gpt}, "Disk 1 was erased.", "RAW"},
        {"convert an offline empty GPT disk", empty_gpt_3 + ".disks[3].IsOffline = true", 3, false,
         {}, "Disk 3 now uses MBR.", "MBR"},
        {"convert a read-only empty GPT disk", empty_gpt_3 + ".disks[3].IsReadOnly = true", 3, false,
         {}, "Disk 3 now uses MBR.", "MBR"},
        {"initialise a read-only RAW disk", ".disks[3].IsReadOnly = true", 3, false, {},
         "Disk 3 now uses GPT.", "GPT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(make_machine("default", c.filter));
        const auto n = static_cast<std::uint32_t>(c.number);
        JobRun r;
        if (c.erase) {
            r = run(erase_disk_title(c.request), erase_disk_script(c.request));
        } else {
            const DiskStyle to = convert_target_style(disk(state(), c.number).at("PartitionStyle").get<std::string>());
            r = run(convert_disk_title(n, to), convert_disk_script(n, to));
        }
        EXPECT_EQ(r.finished, (Finished{true, c.done})) << r.text();
        const auto s = state();
        EXPECT_FALSE(disk(s, c.number).at("IsOffline").get<bool>());
        EXPECT_FALSE(disk(s, c.number).at("IsReadOnly").get<bool>());
        EXPECT_EQ(disk(s, c.number).at("PartitionStyle"), c.style);
        const bool was_offline = c.filter.find("IsOffline") != std::string::npos;
        EXPECT_EQ(r.has("LOG Disk " + std::to_string(c.number) + " was offline: brought it online."), was_offline)
            << r.text();
        EXPECT_EQ(r.has("LOG Disk " + std::to_string(c.number) + " was read only: made it writable."), !was_offline)
            << r.text();
    }
}

TEST_F(DiskOpsOnMachine, ConvertAllowedAndRefused) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    auto convert = [&](int number) {
        const DiskStyle to = convert_target_style(disk(state(), number).at("PartitionStyle").get<std::string>());
        return run(convert_disk_title(static_cast<std::uint32_t>(number), to),
                   convert_disk_script(static_cast<std::uint32_t>(number), to));
    };
    // Disk 1: GPT with a reserved and a data partition.
    const auto before = disk(state(), 1);
    const JobRun refused = convert(1);
    EXPECT_EQ(refused.finished,
              (Finished{false, "Cannot convert the style of a disk with data or other known partitions on it."}))
        << refused.text();
    EXPECT_EQ(disk(state(), 1), before);

    // Disk 3: RAW, initialised as GPT.
    const JobRun raw = convert(3);
    EXPECT_EQ(raw.finished, (Finished{true, "Disk 3 now uses GPT."})) << raw.text();
    EXPECT_TRUE(raw.has("OK Successfully converted the disk's partition style.")) << raw.text();
    auto s = state();
    EXPECT_EQ(disk(s, 3).at("PartitionStyle"), "GPT");
    for (const auto& p : disk(s, 3).at("partitions")) {
        EXPECT_EQ(p.at("GptType"), std::string(GPT_TYPE_MSR));
    }

    // Now GPT holding at most a reserved partition: converted to MBR.
    const JobRun to_mbr = convert(3);
    EXPECT_EQ(to_mbr.finished, (Finished{true, "Disk 3 now uses MBR."})) << to_mbr.text();
    EXPECT_EQ(disk(state(), 3).at("PartitionStyle"), "MBR");

    const JobRun system = convert(0);
    EXPECT_EQ(system.finished, (Finished{false, CRITICAL_DISK})) << system.text();
    EXPECT_EQ(disk(state(), 0).at("PartitionStyle"), "GPT");
}

// Windows has no eject for a fixed disk: its letters stay, and the job must not call it safe.
TEST_F(DiskOpsOnMachine, EjectThatLeavesTheVolumeMountedIsAnError) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    const JobRun r = run(eject_disk_title(1), eject_disk_script(1, {*DriveLetter::from('D')}));
    EXPECT_EQ(r.finished,
              (Finished{false, "Disk 1 is not safe to remove yet: Windows still shows D:. Close any "
                               "files that are open on it and try again."}))
        << r.text();
    EXPECT_EQ(r.text().find("remove it safely"), std::string::npos) << r.text();
}

TEST_F(DiskOpsOnMachine, EjectTheUsbStick) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    const JobRun r = run(eject_disk_title(2), eject_disk_script(2, {*DriveLetter::from('E')}));
    EXPECT_EQ(r.finished, (Finished{true, "Disk 2 was ejected. You can now remove it safely."}))
        << r.text();
    EXPECT_EQ(r.count_starting("WARN"), 0u) << r.text();
    const auto s = state();
    EXPECT_EQ(disk(s, 2).at("OperationalStatus"), "No Media");
    EXPECT_TRUE(disk(s, 2).at("partitions").empty());
}

}  // namespace
}  // namespace qm::test
