// The partition operations' bodies, run against simulated machines.
#include <filesystem>

#include "engine/partition_choices.h"
#include "engine/partition_ops.h"
#include "ops_machine.h"

namespace qm::test {
namespace {

using PartitionOpsOnMachine = OpsMachine;

const std::string CRITICAL = "The operation is not allowed on a system or critical partition.";

DriveLetter letter_of(char c) { return *DriveLetter::from(c); }

// The first byte after the disk's last partition.
std::uint64_t free_offset(const nlohmann::json& disk) {
    std::uint64_t end = 1048576;
    for (const auto& p : disk.at("partitions")) {
        end = std::max(end, p.at("Offset").get<std::uint64_t>() + p.at("Size").get<std::uint64_t>());
    }
    return end;
}

TEST_F(PartitionOpsOnMachine, CreateOnGptAppliesTheEfiTypeAfterFormatting) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    // Disk 1 holds one big data partition: delete it first, which is allowed.
    const JobRun del = run(delete_partition_title(1, 2), delete_partition_script(1, 2));
    EXPECT_EQ(del.finished, (Finished{true, "Partition 2 was deleted."})) << del.text();
    EXPECT_TRUE(del.has("OK Successfully deleted the partition 2")) << del.text();
    ASSERT_EQ(disk(state(), 1).at("partitions").size(), 1u);  // the reserved partition stays

    CreatePartitionRequest efi;
    efi.disk = 1;
    efi.gpt = true;
    efi.offset = free_offset(disk(state(), 1));
    efi.use_all_space = false;
    efi.size_mb = 500;
    efi.type_index = 1;  // EFI system
    efi.file_system_index = 1;  // FAT32
    efi.label = "SYSTEM";
    const JobRun made = run(create_partition_title(efi), create_partition_script(efi));
    EXPECT_EQ(made.finished, (Finished{true, "Partition 2 was created."})) << made.text();
    EXPECT_TRUE(made.has("OK Successfully created the partition 2")) << made.text();
    EXPECT_TRUE(made.has("OK Successfully formatted the partition 2")) << made.text();
    EXPECT_EQ(made.count_starting("WARN"), 0u) << made.text();
    auto s = state();
    const auto& p = partition(s, 1, 2);
    EXPECT_EQ(p.at("GptType"), std::string(GPT_TYPE_ESP));
    EXPECT_EQ(p.at("Offset").get<std::uint64_t>(), efi.offset);
    EXPECT_EQ(p.at("Size").get<std::uint64_t>(), 524288000u);
    EXPECT_EQ(file_system(p), "FAT32");
    EXPECT_EQ(label(p), "SYSTEM");

    // The rest as basic data, with a letter and a label holding an apostrophe.
    CreatePartitionRequest data;
    data.disk = 1;
    data.offset = free_offset(disk(s, 1));
    data.use_all_space = true;
    data.label = "Bob's data";
    data.letter = letter_of('k');
    const JobRun rest = run(create_partition_title(data), create_partition_script(data));
    EXPECT_EQ(rest.finished, (Finished{true, "Partition 3 was created."})) << rest.text();
    s = state();
    const auto& q = partition(s, 1, 3);
    EXPECT_EQ(q.at("GptType"), std::string(GPT_TYPE_BASIC));
    EXPECT_EQ(letter(q), "K");
    EXPECT_EQ(label(q), "Bob's data");
    EXPECT_EQ(file_system(q), "NTFS");
}

// Windows formats FAT32 only up to 32 GB, with Format-Volume and with diskpart alike: a create
// asking for more leaves a partition without a file system. The job must say so, and must not
// give that partition the EFI type, its letter or the hidden attribute.
TEST_F(PartitionOpsOnMachine, CreateWhoseFormatFailsEndsWithAnErrorAndNoType) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    const JobRun del = run(delete_partition_title(1, 2), delete_partition_script(1, 2));
    ASSERT_EQ(del.finished, (Finished{true, "Partition 2 was deleted."})) << del.text();

    struct Case {
        const char* name;
        std::size_t type_index;
        bool letter;
        bool hidden;
        const char* not_done;
    };
    const Case cases[] = {
        {"EFI type, letter and hidden", 1, true, true,
         ", so it did not get the drive letter K:, the EFI system type or the hidden attribute"},
        {"basic data, nothing else", 0, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreatePartitionRequest big;
        big.disk = 1;
        big.gpt = true;
        big.offset = free_offset(disk(state(), 1));
        big.use_all_space = false;
        big.size_mb = 40 * 1024;
        big.type_index = c.type_index;
        big.file_system_index = 1;  // FAT32
        big.label = "BIG";
        if (c.letter) big.letter = letter_of('K');
        big.hidden = c.hidden;
        const std::size_t count = disk(state(), 1).at("partitions").size();
        const JobRun r = run(create_partition_title(big), create_partition_script(big));
        const std::string n = std::to_string(count + 1);
        EXPECT_EQ(r.finished.success, false) << r.text();
        EXPECT_EQ(r.finished.message.rfind("Partition " + n + " was created, but it could not be "
                                           "formatted" + c.not_done + ": format it or delete it. diskpart: ",
                                           0),
                  0u)
            << r.finished.message;
        EXPECT_NE(r.finished.message.find("The volume size is too big."), std::string::npos)
            << r.finished.message;
        EXPECT_EQ(r.text().find("was created."), std::string::npos) << r.text();

        const auto s = state();
        ASSERT_EQ(disk(s, 1).at("partitions").size(), count + 1);
        const auto& p = partition(s, 1, static_cast<int>(count + 1));
        EXPECT_EQ(p.at("GptType"), std::string(GPT_TYPE_BASIC));
        EXPECT_EQ(file_system(p), "");
        EXPECT_NE(letter(p), "K");  // Windows may give it a letter of its own
        EXPECT_FALSE(p.at("IsHidden").get<bool>());
    }
}

TEST_F(PartitionOpsOnMachine, LifeOfAPartitionOnTheUsbStick) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    // Disk 2 is an MBR stick with one FAT32 partition, E:.
    const JobRun del = run(delete_partition_title(2, 1), delete_partition_script(2, 1));
    ASSERT_EQ(del.finished, (Finished{true, "Partition 1 was deleted."})) << del.text();
    ASSERT_TRUE(disk(state(), 2).at("partitions").empty());

    CreatePartitionRequest create;
    create.disk = 2;
    create.gpt = false;
    create.offset = 1048576;
    create.use_all_space = false;
    create.size_mb = 1000;
    create.type_index = 1;  // ignored on MBR
    create.active = true;
    create.file_system_index = 1;
    create.label = "BOOT";
    create.letter = letter_of('F');
    const JobRun made = run(create_partition_title(create), create_partition_script(create));
    EXPECT_EQ(made.finished, (Finished{true, "Partition 1 was created."})) << made.text();
    auto s = state();
    {
        const auto& p = partition(s, 2, 1);
        EXPECT_TRUE(p.at("IsActive").get<bool>());
        EXPECT_TRUE(p.at("GptType").is_null());
        EXPECT_EQ(p.at("Size").get<std::uint64_t>(), 1000u * 1048576u);
        EXPECT_EQ(letter(p), "F");
        EXPECT_EQ(file_system(p), "FAT32");
    }

    FormatPartitionRequest format;
    format.disk = 2;
    format.partition = 1;
    format.file_system_index = 0;  // NTFS, which can grow afterwards
    format.label = "Bob's stick";
    format.quick = false;
    format.letter = letter_of('G');
    const JobRun formatted = run(format_partition_title(format), format_partition_script(format));
    EXPECT_EQ(formatted.finished, (Finished{true, "Partition 1 was formatted as NTFS."}))
        << formatted.text();
    EXPECT_EQ(formatted.count_starting("WARN"), 0u) << formatted.text();
    s = state();
    EXPECT_EQ(file_system(partition(s, 2, 1)), "NTFS");
    EXPECT_EQ(label(partition(s, 2, 1)), "Bob's stick");
    EXPECT_EQ(letter(partition(s, 2, 1)), "G");

    const JobRun resized = run(resize_partition_title({2, 1, 2000}), resize_partition_script({2, 1, 2000}));
    EXPECT_EQ(resized.finished, (Finished{true, "Partition 1 is now 2000 MB."})) << resized.text();
    EXPECT_TRUE(resized.has("OK The partition was resized.")) << resized.text();
    EXPECT_EQ(partition(state(), 2, 1).at("Size").get<std::uint64_t>(), 2000u * 1048576u);

    UpdatePartitionRequest update;
    update.disk = 2;
    update.partition = 1;
    update.new_label = "It's mine";
    update.current_letter = letter_of('G');
    update.new_letter = letter_of('H');
    const JobRun updated = run(update_partition_title(update), update_partition_script(update));
    EXPECT_EQ(updated.finished, (Finished{true, "Partition 1 was updated."})) << updated.text();
    EXPECT_TRUE(updated.has("OK The label was successfully changed!")) << updated.text();
    EXPECT_TRUE(updated.has("OK The drive letter was successfully changed!")) << updated.text();
    s = state();
    EXPECT_EQ(label(partition(s, 2, 1)), "It's mine");
    EXPECT_EQ(letter(partition(s, 2, 1)), "H");

    update.new_label.reset();
    update.current_letter = letter_of('H');
    update.remove_letter = true;
    const JobRun removed = run(update_partition_title(update), update_partition_script(update));
    EXPECT_EQ(removed.finished, (Finished{true, "Partition 1 was updated."})) << removed.text();
    EXPECT_TRUE(removed.has("OK The drive letter was successfully removed!")) << removed.text();
    EXPECT_EQ(letter(partition(state(), 2, 1)), "");

    // Attributes: the active flag goes, hidden comes; the others stay as they are.
    PartitionOptionsRequest options{2, 1, {false, false}, {false, false}, {true, false}, {false, true}};
    const JobRun changed = run(partition_options_title(options), partition_options_script(options));
    EXPECT_EQ(changed.finished, (Finished{true, "Partition 1 was updated."})) << changed.text();
    EXPECT_EQ(changed.count_starting("OK"), 2u) << changed.text();
    EXPECT_TRUE(changed.has("OK The partition active flag was changed")) << changed.text();
    EXPECT_TRUE(changed.has("OK The partition's hidden attribute was changed")) << changed.text();
    s = state();
    const auto& p = partition(s, 2, 1);
    EXPECT_FALSE(p.at("IsActive").get<bool>());
    EXPECT_TRUE(p.at("IsHidden").get<bool>());
    EXPECT_FALSE(p.at("IsReadOnly").get<bool>());
    EXPECT_FALSE(p.at("NoDefaultDriveLetter").get<bool>());
}

TEST_F(PartitionOpsOnMachine, DeleteAndFormatRefuseCriticalPartitions) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    const auto before = state();
    const JobRun del = run(delete_partition_title(0, 3), delete_partition_script(0, 3));
    EXPECT_EQ(del.finished, (Finished{false, CRITICAL})) << del.text();
    FormatPartitionRequest format;
    format.disk = 0;
    format.partition = 1;  // the EFI system partition
    format.file_system_index = 1;
    const JobRun fmt = run(format_partition_title(format), format_partition_script(format));
    EXPECT_EQ(fmt.finished, (Finished{false, CRITICAL})) << fmt.text();
    EXPECT_EQ(fmt.count_starting("STEP Formatting"), 0u) << fmt.text();
    const auto after = state();
    EXPECT_EQ(disk(after, 0), disk(before, 0));
    EXPECT_TRUE(std::filesystem::exists(
        volume_file(partition(after, 0, 1), "EFI/Microsoft/Boot/bootmgfw.efi")));
}

TEST_F(PartitionOpsOnMachine, OptionsKeepTheRunningMbrDiskStartable) {
    // Disk 0: active System Reserved (1, system), C: (2, boot), recovery (3).
    ASSERT_NO_FATAL_FAILURE(make_machine("bios-mbr"));
    const auto before = state();
    const std::string running = "Windows starts from this disk, so its active partition can't be changed.";
    struct Case {
        std::uint32_t partition;
        AttributeChoice read_only, active;
        std::string refusal;
    };
    const Case cases[] = {
        {2, {false, false}, {false, true}, running},   // Active moves off System Reserved
        {1, {false, false}, {true, false}, running},   // no active partition left
        {1, {false, true}, {true, true}, CRITICAL},    // System Reserved made read only
        {2, {false, true}, {false, false}, CRITICAL},  // C: made read only
    };
    for (const Case& c : cases) {
        PartitionOptionsRequest r{0, c.partition, c.read_only, {false, false}, c.active, {false, false}};
        const JobRun job = run(partition_options_title(r), partition_options_script(r));
        EXPECT_EQ(job.finished, (Finished{false, c.refusal})) << job.text();
    }
    EXPECT_EQ(disk(state(), 0), disk(before, 0));

    // The empty data disk beside it may have its partition marked active.
    CreatePartitionRequest create;
    create.disk = 1;
    create.gpt = false;
    create.offset = 1048576;
    create.use_all_space = false;
    create.size_mb = 100;
    create.format = false;
    ASSERT_TRUE(run(create_partition_title(create), create_partition_script(create)).finished.success);
    PartitionOptionsRequest active{1, 1, {false, false}, {false, false}, {false, true}, {false, false}};
    const JobRun job = run(partition_options_title(active), partition_options_script(active));
    EXPECT_EQ(job.finished, (Finished{true, "Partition 1 was updated."})) << job.text();
    EXPECT_TRUE(partition(state(), 1, 1).at("IsActive").get<bool>());
}

TEST_F(PartitionOpsOnMachine, RepairSaysWhatItFoundInASentence) {
    // D: has errors: a scan finds them, a spot fix fixes them, and a scan then finds none.
    ASSERT_NO_FATAL_FAILURE(make_machine("default", ".disks[1].partitions[1].volume.errors = true"));
    const DriveLetter d = letter_of('D');
    struct Case {
        std::size_t mode;
        const char* said;
    };
    const Case cases[] = {
        {0, "Errors were found: repair the volume with \"Fix errors on the disk\" to fix them."},
        {1, "Errors were found and fixed."},
        {0, "No errors were found."},
    };
    for (const Case& c : cases) {
        const JobRun checked = run(repair_volume_title(d), repair_volume_script(d, c.mode));
        EXPECT_EQ(checked.finished, (Finished{true, c.said})) << checked.text();
    }
}

TEST_F(PartitionOpsOnMachine, RepairOptimizeAndAttributesOnAVolume) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    const DriveLetter d = letter_of('D');
    const JobRun checked = run(repair_volume_title(d), repair_volume_script(d, 0));
    EXPECT_EQ(checked.finished, (Finished{true, "No errors were found."})) << checked.text();
    EXPECT_TRUE(checked.has("LOG Result: NoErrorsFound")) << checked.text();

    const JobRun optimized = run(optimize_volume_title(d), optimize_volume_script(d));
    EXPECT_EQ(optimized.finished, (Finished{true, "Volume D: was optimized."})) << optimized.text();
    // Every verbose message of Optimize-Volume became a LOG line.
    EXPECT_GE(optimized.count_starting("LOG "), 3u) << optimized.text();
    EXPECT_TRUE(optimized.has("LOG The operation completed successfully.")) << optimized.text();

    PartitionOptionsRequest options{1, 2, {false, true}, {false, true}, {false, false}, {false, false}};
    const JobRun changed = run(partition_options_title(options), partition_options_script(options));
    EXPECT_EQ(changed.finished, (Finished{true, "Partition 2 was updated."})) << changed.text();
    const auto s = state();
    const auto& p = partition(s, 1, 2);
    EXPECT_TRUE(p.at("IsReadOnly").get<bool>());
    EXPECT_TRUE(p.at("NoDefaultDriveLetter").get<bool>());
    EXPECT_FALSE(p.at("IsHidden").get<bool>());
    EXPECT_EQ(letter(p), "D");
}

}  // namespace
}  // namespace qm::test
