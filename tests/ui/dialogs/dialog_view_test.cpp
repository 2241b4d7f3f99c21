// What the form dialogs enable and warn about, and the confirmation each one asks for: texts,
// typed words, and the operation built from the dialog's values.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialog_fixtures.h"
#include "dialogs/dialog_view.h"
#include "engine/disk_ops.h"
#include "engine/partition_choices.h"
#include "engine/partition_ops.h"

namespace qm {
namespace {

using test::GIB;
using test::MIB;

// Substring test, so scripts and body lines can be checked piece by piece without pinning their
// whole text.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// C and D are used, so the first free letter is E. The 40 GiB extent at offset 2 MiB gives
// largest_mb 40960 (40 × 1024). Passing false turns the same 100 GiB disk 1 into an MBR disk.
CreatePartitionDialog create_on(bool gpt) {
    Inventory inv = test::inventory_using("CD");
    Disk disk = test::gpt_disk(1, 100 * GIB);
    if (!gpt) disk.style = "MBR";
    return open_create_partition(inv, disk, 2 * MIB, 40 * GIB);
}

TEST(EraseDialog, ConfirmationNamesTheDiskAndTheZeroFill) {
    Disk d = test::gpt_disk(3, 2000 * GIB);
    d.friendly_name = "ST2000DM008-2FR102";
    d.serial = "ZFL4N7QK";
    // The friendly name, serial and size all feed the disk line in the confirmation body. Only the
    // serial's last four characters are shown there.
    EraseDiskDialog e = open_erase_disk(d);
    EXPECT_EQ(erase_title(e), "Erase disk 3");
    Confirmation c = erase_confirmation(e);
    EXPECT_EQ(c.title, "Are you sure you want to erase this disk?");
    // The disk in full: a second drive of the same model differs in its serial number only.
    EXPECT_EQ(c.body, std::vector<std::string>{"Disk 3  \xC2\xB7  ST2000DM008-2FR102  \xC2\xB7  "
                                               "1.95 TB  \xC2\xB7  serial ending N7QK will be erased."});
    EXPECT_EQ(c.warning, "Every partition and file on it will be lost.");
    EXPECT_TRUE(c.danger);
    EXPECT_EQ(c.typed_word, "ERASE");
    EXPECT_EQ(c.confirm_label, "Erase disk");
    EXPECT_EQ(c.operation_title, "Erasing disk 3");
    // The expected script is built from disk 3 with zero fill off, initialize on, GPT style and
    // the disk's identity. These are the dialog's opening values.
    EXPECT_EQ(c.script, erase_disk_script({3, false, true, DiskStyle::Gpt, disk_identity(d)}));
    // The job checks first that disk 3 is still the disk the dialog was opened for.
    EXPECT_EQ(c.script.rfind("Assert-SameDisk 3 @{", 0), 0u) << c.script;

    struct Case {
        bool zero, init, gpt;
        const char* line_end;
        const char* script_part;
        bool initializes;
    };
    // Each case varies zero fill, initialize and style. The body line ends " and filled with
    // zeros." whenever zero fill is on. An MBR initialization puts "-PartitionStyle MBR" in the
    // script. The initializing step appears only when initialize is on.
    for (const Case& k : std::vector<Case>{
             {true, true, false, " and filled with zeros.", "-PartitionStyle MBR", true},
             {false, false, true, " will be erased.", "-RemoveOEM -Confirm", false},
             {true, false, false, " and filled with zeros.", "Clear-DiskWithZeros 3", false}}) {
        e.zero_fill = k.zero;
        e.initialize = k.init;
        e.gpt = k.gpt;
        c = erase_confirmation(e);
        // Compares the end of the single body line with the line_end the case expects.
        EXPECT_TRUE(c.body[0].size() > 10 && c.body[0].substr(c.body[0].size() - std::string(k.line_end).size()) == k.line_end) << c.body[0];
        EXPECT_TRUE(has(c.script, k.script_part)) << k.script_part;
        EXPECT_EQ(has(c.script, "Step 'Initializing the disk...'"), k.initializes);
    }
}

TEST(CreateDialog, UseAllOrTypedSize) {
    CreatePartitionDialog d = create_on(true);
    ASSERT_EQ(d.largest_mb, 40960u);
    EXPECT_EQ(create_subtitle(d), "In 40.0 GB of unallocated space on disk 1");
    // With use_all ticked, the size box is disabled and the script asks for the maximum size. It
    // starts at the extent offset of 2 MiB (2097152 bytes) and uses E, the first free letter.
    EXPECT_FALSE(create_size_enabled(d));
    Confirmation c = create_confirmation(d);
    EXPECT_EQ(c.title, "Are you sure you want to create this partition?");
    EXPECT_EQ(c.body, std::vector<std::string>{"A Basic data partition of 40.0 GB will be created on disk 1."});
    EXPECT_FALSE(c.warning);
    EXPECT_FALSE(c.typed_word);
    EXPECT_FALSE(c.danger);
    EXPECT_EQ(c.confirm_label, "Create partition");
    EXPECT_EQ(c.operation_title, "Creating a partition on disk 1");
    EXPECT_TRUE(has(c.script, "$np.UseMaximumSize = $true"));
    EXPECT_TRUE(has(c.script, "Offset = [uint64]2097152"));
    EXPECT_TRUE(has(c.script, "-NewDriveLetter 'E'"));

    d.use_all = false;
    d.size_mb = 500;
    EXPECT_TRUE(create_size_enabled(d));
    c = create_confirmation(d);
    EXPECT_EQ(c.body, std::vector<std::string>{"A Basic data partition of 500 MB will be created on disk 1."});
    // 500 MiB is 500 × 1048576 = 524288000 bytes, sent as an exact size in place of
    // UseMaximumSize.
    EXPECT_TRUE(has(c.script, "$np.Size = [uint64]524288000"));
    EXPECT_FALSE(has(c.script, "UseMaximumSize"));
    // The typed size, not the largest, is what the request carries.
    EXPECT_EQ(create_request(d).size_mb, 500u);
    EXPECT_FALSE(create_request(d).use_all_space);
}

TEST(CreateDialog, MbrDiskOffersActiveAndNoTypes) {
    CreatePartitionDialog gpt = create_on(true);
    CreatePartitionDialog mbr = create_on(false);
    // A GPT disk offers a partition type but no active box; an MBR disk offers the reverse.
    EXPECT_TRUE(create_shows_type_choice(gpt));
    EXPECT_FALSE(create_shows_active(gpt));
    EXPECT_FALSE(create_shows_type_choice(mbr));
    EXPECT_TRUE(create_shows_active(mbr));
    mbr.active = true;
    mbr.type_index = 1;  // left over; means nothing on MBR
    const Confirmation c = create_confirmation(mbr);
    // On MBR the body names a primary partition. type_index is ignored, so no GptType reaches the
    // script, while the active tick does.
    EXPECT_EQ(c.body, std::vector<std::string>{"A primary partition of 40.0 GB will be created on disk 1."});
    EXPECT_TRUE(has(c.script, "$np.IsActive = $true"));
    EXPECT_FALSE(has(c.script, "GptType"));
    // Active is an MBR attribute: a GPT record never passes it on.
    gpt.active = true;
    EXPECT_FALSE(create_request(gpt).active);
}

TEST(CreateDialog, EfiSystemWantsFat32) {
    struct Case {
        bool gpt;
        std::size_t type;
        bool format;
        std::size_t fs;
        bool warns;
    };
    // Only one combination warns: a GPT disk with type 1 (EFI system) and formatting on, with any
    // file system other than FAT32 (index 1). Not formatting, basic data (type 0) or an MBR disk
    // never warn.
    const std::vector<Case> cases = {
        {true, 1, true, 0, true},    // EFI system with NTFS
        {true, 1, true, 2, true},    // exFAT
        {true, 1, true, 1, false},   // FAT32
        {true, 1, false, 0, false},  // not formatted
        {true, 0, true, 0, false},   // basic data
        {false, 1, true, 0, false},  // MBR disk: no types
    };
    for (const Case& k : cases) {
        CreatePartitionDialog d = create_on(k.gpt);
        d.type_index = k.type;
        d.format = k.format;
        d.file_system_index = k.fs;
        const auto w = create_warning(d);
        EXPECT_EQ(w.has_value(), k.warns) << k.gpt << k.type << k.format << k.fs;
        if (w) {
            EXPECT_EQ(*w, "EFI system partitions must be formatted FAT32.");
        }
    }
}

TEST(CreateDialog, FieldsFollowFormatAndLetters) {
    struct Case {
        bool format;
        std::size_t fs;
        bool large_frs_enabled;
    };
    // Large FRS is enabled only for NTFS (index 0) with formatting on. In each case the box is
    // ticked, and the request carries it only where it is enabled.
    for (const Case& k : std::vector<Case>{{true, 0, true}, {true, 1, false}, {true, 3, false}, {false, 0, false}}) {
        CreatePartitionDialog d = create_on(true);
        d.format = k.format;
        d.file_system_index = k.fs;
        d.large_frs = true;
        EXPECT_EQ(create_format_fields_enabled(d), k.format);
        EXPECT_EQ(create_large_frs_enabled(d), k.large_frs_enabled);
        EXPECT_EQ(create_request(d).large_frs, k.large_frs_enabled) << "a ticked box that is disabled is not passed on";
    }
    CreatePartitionDialog d = create_on(true);
    EXPECT_TRUE(create_letter_enabled(d));
    d.assign_letter = false;
    EXPECT_FALSE(create_letter_enabled(d));
    EXPECT_FALSE(create_request(d).letter);
    // No free letter: the stand-in Z is never assigned.
    const Inventory full = test::inventory_using("DEFGHIJKLMNOPQRSTUVWXYZ");
    // Every letter from D to Z is taken, so even with assign_letter forced on, the letter box
    // stays disabled. The request and the script then carry no letter.
    CreatePartitionDialog none = open_create_partition(full, test::gpt_disk(1, 100 * GIB), MIB, GIB);
    none.assign_letter = true;
    EXPECT_FALSE(create_letter_enabled(none));
    EXPECT_FALSE(create_request(none).letter);
    EXPECT_FALSE(has(create_confirmation(none).script, "NewDriveLetter"));
}

TEST(FormatDialog, ConfirmationAndRequest) {
    const Inventory inv = test::inventory_using("CE");
    Partition p = test::data_partition(2, 1, MIB, 28 * GIB, 'E', "exFAT", "KINGSTON");
    FormatPartitionDialog d = open_format_partition(inv, p);
    // The title adds the partition name, the letter and the label. Since the current file system
    // is exFAT, the dialog preselects index 2.
    EXPECT_EQ(format_title(d), "Format a partition: E: KINGSTON");
    EXPECT_EQ(d.file_system_index, 2u);
    Confirmation c = format_confirmation(d);
    EXPECT_EQ(c.title, "Are you sure you want to format this partition?");
    EXPECT_EQ(c.body, std::vector<std::string>{"E: KINGSTON will be formatted as exFAT."});
    EXPECT_EQ(c.warning, "Every file on it will be lost.");
    EXPECT_TRUE(c.danger);
    EXPECT_EQ(c.typed_word, "FORMAT");
    EXPECT_EQ(c.confirm_label, "Format");
    EXPECT_EQ(c.operation_title, "Formatting partition 1 of disk 2");
    // The script passes disk 2, partition 1, the file system and the label, then two flags and the
    // unit size in bytes. The first flag is $false while quick is on; the second follows large
    // FRS; 0 is the default unit.
    EXPECT_TRUE(has(c.script, "Format-Part 2 1 'exFAT' 'KINGSTON' $false $false 0"));
    EXPECT_FALSE(has(c.script, "NewDriveLetter")) << "the partition keeps its letter";

    d.file_system_index = 0;
    d.quick = false;
    d.large_frs = true;
    d.allocation_unit_index = 1;
    d.label = "Bob's";
    d.assign_letter = true;
    EXPECT_TRUE(format_large_frs_enabled(d));
    c = format_confirmation(d);
    // Turning quick off makes the first flag $true, and large FRS makes the second $true. Unit
    // index 1 gives 4096 bytes. The apostrophe in the label is doubled inside the single-quoted
    // string. Assigning a letter picks D, the first free letter with C and E used.
    EXPECT_TRUE(has(c.script, "Format-Part 2 1 'NTFS' 'Bob''s' $true $true 4096")) << c.script;
    EXPECT_TRUE(has(c.script, "-NewDriveLetter 'D'"));
    // Switching to FAT32 disables large FRS, so the still-ticked box is dropped from the request.
    d.file_system_index = 1;
    EXPECT_FALSE(format_large_frs_enabled(d));
    EXPECT_FALSE(format_request(d).large_frs);
}

// Format-Volume refuses a cluster size the file system cannot take (error 43000): the drop-down
// offers each file system only its own sizes, and a size left behind by a change of file system
// falls back to Default.
TEST(FormatDialog, AllocationUnitsFitTheFileSystem) {
    const Inventory inv = test::inventory_using("CE");
    const Partition p = test::data_partition(2, 1, MIB, 28 * GIB, 'E', "exFAT", "KINGSTON");
    // format_unit_choices returns indexes into ALLOCATION_UNITS, and each is turned into its shown
    // text for comparison. Going by the comments on the switch table, index 2 is 8 KB, 5 is 64 KB
    // and 6 is 2 MB.
    FormatPartitionDialog d = open_format_partition(inv, p);
    struct Case {
        std::size_t file_system_index;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {0, {"Default", "4 KB", "8 KB", "16 KB", "32 KB", "64 KB", "2 MB"}},  // NTFS
        {1, {"Default", "4 KB", "8 KB", "16 KB", "32 KB", "64 KB"}},          // FAT32
        {2, {"Default", "4 KB", "8 KB", "16 KB", "32 KB", "64 KB", "2 MB"}},  // exFAT
        {3, {"Default", "4 KB", "64 KB"}},                                    // ReFS
    };
    for (const Case& c : cases) {
        d.file_system_index = c.file_system_index;
        std::vector<std::string> shown;
        for (std::size_t i : format_unit_choices(d)) shown.emplace_back(ALLOCATION_UNITS[i].shown);
        EXPECT_EQ(shown, c.offered) << c.file_system_index;
    }

    struct Switch {
        std::size_t from_fs, unit, to_fs, kept;
        const char* format_line;
    };
    // Each switch picks a unit under one file system, then changes the file system without
    // touching the index. format_unit_index gives the unit actually used: the same index if the
    // new file system offers it, else 0. The script follows that index even before
    // settle_format_unit writes it back. Example: 64 KB (index 5) under NTFS then ReFS stays at 5,
    // so 65536 bytes.
    const Switch switches[] = {
        {0, 6, 1, 0, "Format-Part 2 1 'FAT32' 'KINGSTON' $false $false 0"},      // 2 MB
        {0, 2, 3, 0, "Format-Part 2 1 'ReFS' 'KINGSTON' $false $false 0"},       // 8 KB
        {0, 5, 3, 5, "Format-Part 2 1 'ReFS' 'KINGSTON' $false $false 65536"},   // 64 KB
        {2, 6, 0, 6, "Format-Part 2 1 'NTFS' 'KINGSTON' $false $false 2097152"},  // 2 MB
    };
    for (const Switch& s : switches) {
        d.file_system_index = s.from_fs;
        d.allocation_unit_index = s.unit;
        d.file_system_index = s.to_fs;
        EXPECT_EQ(format_unit_index(d), s.kept) << s.format_line;
        EXPECT_TRUE(has(format_confirmation(d).script, s.format_line)) << format_confirmation(d).script;
        settle_format_unit(d);
        EXPECT_EQ(d.allocation_unit_index, s.kept) << s.format_line;
    }
}

// Builds the dialog by hand for disk 1, partition 2, with no size query and no supported sizes.
// Tests then set only the fields they need.
ResizePartitionDialog resize_of(std::uint64_t current_mb, std::uint64_t free_after_mb) {
    ResizePartitionDialog d;
    d.disk = 1;
    d.partition = 2;
    d.current_size_mb = d.new_size_mb = current_mb;
    d.free_after_mb = free_after_mb;
    d.partition_name = "D: Data";
    return d;
}

TEST(ResizeDialog, TakesTheQueryAnswer) {
    struct Case {
        const char* what;
        Result<SupportedSize> answer;
        std::optional<std::string> error;
    };
    std::vector<Case> cases;
    cases.push_back({"sizes", SupportedSize{100 * MIB, 900 * MIB}, std::nullopt});
    cases.push_back({"error", fail("Access to a CIM resource was not available to the client."),
                     "The partition could not be resized: Access to a CIM resource was not available to the client."});
    cases.push_back({"largest 0", SupportedSize{0, 0},
                     "The partition could not be resized: Windows did not report the possible sizes. Administrator rights are needed."});
    // Each case goes through the same steps. While the channel is empty, poll_size_query returns
    // true and the dialog waits with Resize off. After the send, one poll takes the answer,
    // returns false and clears size_query.
    for (Case& c : cases) {
        ResizePartitionDialog d = resize_of(500, 0);
        auto [sender, receiver] = make_channel<Result<SupportedSize>>();
        d.size_query = std::move(receiver);
        EXPECT_TRUE(poll_size_query(d)) << c.what;
        EXPECT_TRUE(resize_waiting(d));
        EXPECT_FALSE(resize_enabled(d));
        sender.send(std::move(c.answer));
        EXPECT_FALSE(poll_size_query(d)) << c.what;
        EXPECT_FALSE(resize_waiting(d));
        EXPECT_FALSE(d.size_query) << "the answer is taken once";
        // A failure and a largest size of 0 both turn into an error text beginning "The partition
        // could not be resized: ". Bounds exist only when there is no error.
        EXPECT_EQ(resize_error_text(d), c.error) << c.what;
        EXPECT_EQ(resize_bounds(d).has_value(), !c.error) << c.what;
    }
}

TEST(ResizeDialog, BoundsAndEnabling) {
    ResizePartitionDialog d = resize_of(500, 300);
    d.supported = SupportedSize{100 * MIB + 1, 800 * MIB + MIB - 1};
    const auto b = resize_bounds(d);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->min_mb, 101u) << "smallest rounds up";
    EXPECT_EQ(b->max_mb, 800u) << "largest rounds down";

    struct Case {
        std::uint64_t new_mb;
        bool enabled;
        std::uint64_t free_after;
    };
    // Resize is enabled only when the new size differs from the current one and lies within the
    // bounds. resize_free_after_mb is current plus free-after minus new, floored at 0. For 504:
    // 500 + 300 − 504 = 296. For 100: 700, even though the action is off.
    for (const Case& k : std::vector<Case>{{500, false, 300},  // unchanged
                                           {504, true, 296},
                                           {101, true, 699},
                                           {100, false, 700},  // below the reply's smallest
                                           {800, true, 0},
                                           {801, false, 0},    // above the largest
                                           {2000, false, 0}}) {
        d.new_size_mb = k.new_mb;
        EXPECT_EQ(resize_enabled(d), k.enabled) << k.new_mb;
        EXPECT_EQ(resize_free_after_mb(d), k.free_after) << k.new_mb;
    }
    d.new_size_mb = 600;
    EXPECT_EQ(resize_selected_text(d), "600 MB (now 500 MB)");
    const Confirmation c = resize_confirmation(d);
    EXPECT_EQ(c.title, "Are you sure you want to resize this partition?");
    EXPECT_EQ(c.body, std::vector<std::string>{"D: Data will go from 500 MB to 600 MB."});
    EXPECT_EQ(c.warning, "Back up important files first: resizing moves data around.");
    EXPECT_FALSE(c.danger);
    EXPECT_FALSE(c.typed_word);
    EXPECT_EQ(c.confirm_label, "Resize");
    EXPECT_EQ(c.operation_title, "Resizing partition 2 of disk 1");
    EXPECT_EQ(c.script, resize_partition_script({1, 2, 600}));

    // An error keeps the action off whatever the size.
    d.error = "no";
    EXPECT_FALSE(resize_enabled(d));
    // A partition that cannot be resized reports its own odd size twice: one size is offered.
    ResizePartitionDialog fixed = resize_of(500, 0);
    fixed.supported = SupportedSize{500 * MIB + 512, 500 * MIB + 512};
    ASSERT_TRUE(resize_bounds(fixed));
    EXPECT_EQ(resize_bounds(fixed)->min_mb, 500u);
    EXPECT_EQ(resize_bounds(fixed)->max_mb, 500u);
    EXPECT_FALSE(resize_enabled(fixed));
}

TEST(ResizeDialog, OneSizeOnlyIsExplained) {
    struct Case {
        const char* fs;
        std::uint64_t min_mb, max_mb;
        std::optional<std::string> reason;
    };
    // A reason is given only when the smallest and largest sizes are equal. For FAT32 and exFAT it
    // names the file system as one Windows does not resize; NTFS and ReFS get the short text. A
    // real range gives no reason.
    const Case cases[] = {
        {"exFAT", 500, 500,
         "Windows can't make this partition smaller or larger: it resizes NTFS and ReFS volumes, "
         "not exFAT ones."},
        {"FAT32", 500, 500,
         "Windows can't make this partition smaller or larger: it resizes NTFS and ReFS volumes, "
         "not FAT32 ones."},
        {"NTFS", 500, 500, "Windows can't make this partition smaller or larger."},
        {"ReFS", 500, 500, "Windows can't make this partition smaller or larger."},
        {"NTFS", 100, 500, std::nullopt},
        {"ReFS", 500, 900, std::nullopt},
    };
    for (const Case& c : cases) {
        ResizePartitionDialog d = resize_of(500, 0);
        d.file_system = c.fs;
        d.supported = SupportedSize{c.min_mb * MIB, c.max_mb * MIB};
        EXPECT_EQ(resize_fixed_reason(d), c.reason) << c.fs << " " << c.min_mb << "-" << c.max_mb;
    }
    // No reason before Windows answered, or after it failed: the dialog says that instead.
    ResizePartitionDialog waiting = resize_of(500, 0);
    waiting.file_system = "exFAT";
    EXPECT_EQ(resize_fixed_reason(waiting), std::nullopt);
    waiting.error = "no";
    waiting.supported = SupportedSize{500 * MIB, 500 * MIB};
    EXPECT_EQ(resize_fixed_reason(waiting), std::nullopt);
}

// C and D are used in the inventory. The partition sits on disk 1 as number 2, with an NTFS file
// system and the given letter and label.
LabelLetterDialog label_letter(std::optional<char> letter, std::string label) {
    Partition p = test::data_partition(1, 2, MIB, GIB, letter, "NTFS", label);
    return open_label_letter(test::inventory_using("CD"), p);
}

TEST(LabelLetterDialog, TheChangeDecidesEnablingAndWarning) {
    struct Case {
        const char* what;
        std::optional<char> current;
        std::string new_label;
        std::optional<char> chosen;
        bool remove;
        bool enabled;
        bool warns;
        std::vector<std::string> script_parts;
        std::vector<std::string> change;  // the confirmation's lines after the first
    };
    // Apply is enabled only when the label differs or the letter is changed or removed. The
    // warning appears only when the letter is touched. Removing takes priority over a chosen
    // letter, so no NewDriveLetter is sent. The "(it was D:)" note appears only when there was a
    // letter before.
    const std::vector<Case> cases = {
        {"nothing edited", 'D', "Data", 'D', false, false, false, {}, {}},
        {"label only", 'D', "Photos", 'D', false, true, false, {"Set-Volume -NewFileSystemLabel 'Photos'"},
         {"Its label becomes \"Photos\"."}},
        {"label cleared", 'D', "", 'D', false, true, false, {"Set-Volume -NewFileSystemLabel ''"},
         {"Its label is cleared."}},
        {"other letter", 'D', "Data", 'G', false, true, true, {"-NewDriveLetter 'G'"},
         {"G: becomes its drive letter (it was D:)."}},
        {"remove", 'D', "Data", 'D', true, true, true, {"-AccessPath 'D:\\'"},
         {"Its drive letter D: is removed."}},
        {"remove wins over a chosen letter", 'D', "Data", 'G', true, true, true, {"Remove-PartitionAccessPath"},
         {"Its drive letter D: is removed."}},
        {"no letter, none chosen", std::nullopt, "Data", std::nullopt, false, false, false, {}, {}},
        {"no letter, one chosen", std::nullopt, "Data", 'H', false, true, true, {"-NewDriveLetter 'H'"},
         {"H: becomes its drive letter."}},
        {"label and letter", 'D', "X", 'E', false, true, true, {"'X'", "-NewDriveLetter 'E'"},
         {"Its label becomes \"X\".", "E: becomes its drive letter (it was D:)."}},
    };
    for (const Case& k : cases) {
        LabelLetterDialog d = label_letter(k.current, "Data");
        d.label = k.new_label;
        d.chosen_letter = k.chosen;
        d.remove_letter = k.remove;
        EXPECT_EQ(label_letter_enabled(d), k.enabled) << k.what;
        if (!k.enabled) continue;
        const Confirmation c = label_letter_confirmation(d);
        EXPECT_EQ(c.title, "Are you sure you want to apply the selected changes?");
        std::vector<std::string> body{"Partition 2 of disk 1 will be updated."};
        body.insert(body.end(), k.change.begin(), k.change.end());
        EXPECT_EQ(c.body, body) << k.what;
        EXPECT_EQ(c.warning.has_value(), k.warns) << k.what;
        if (c.warning) {
            EXPECT_EQ(*c.warning, "Programs that use the old drive letter may stop finding their files.");
        }
        EXPECT_EQ(c.confirm_label, "Apply changes");
        EXPECT_EQ(c.operation_title, "Updating partition 2 of disk 1");
        for (const std::string& part : k.script_parts) EXPECT_TRUE(has(c.script, part)) << k.what << ": " << part;
        if (k.remove) {
            EXPECT_FALSE(has(c.script, "NewDriveLetter")) << k.what;
        }
    }
    LabelLetterDialog d = label_letter('D', "Data");
    // The chosen letter is shown as "D:" with a colon, or "none" when unset. Ticking remove
    // disables the letter drop-down.
    EXPECT_EQ(chosen_letter_text(d), "D:");
    EXPECT_EQ(remove_letter_label('D'), "Remove current drive letter (D:)");
    d.chosen_letter.reset();
    EXPECT_EQ(chosen_letter_text(d), "none");
    d.remove_letter = true;
    EXPECT_FALSE(label_letter_combo_enabled(d));
}

// Windows counts label characters in UTF-16 units: a character beyond the BMP takes two.
std::string repeated(const std::string& unit, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out;
}

// Limits are counted in UTF-16 units: 32 for NTFS and ReFS, 11 for FAT32 and 15 for exFAT. The
// last two labels show the count: limit − 1 letters plus a two-unit character makes limit + 1 and
// fails, while limit − 2 letters plus that character fits exactly.
TEST(LabelLimits, EveryLabelDialogStopsALabelLongerThanTheFileSystemTakes) {
    struct Case {
        std::size_t fs_index;  // FORMAT_FILE_SYSTEMS
        const char* fs;
        std::size_t limit;
        const char* article;  // as the file system's name is said: "an exFAT", "a FAT32"
    };
    const std::vector<Case> cases = {
        {0, "NTFS", 32, "An"}, {1, "FAT32", 11, "A"}, {2, "exFAT", 15, "An"}, {3, "ReFS", 32, "A"}};
    struct Label {
        std::string text;
        bool fits;
    };
    for (const Case& k : cases) {
        const std::string error = std::string("The volume label is not valid. ") + k.article +
                                  " " + k.fs +
                                  " volume label can have at most " + std::to_string(k.limit) +
                                  " characters.";
        const std::vector<Label> labels = {
            {std::string(k.limit, 'a'), true},
            {std::string(k.limit + 1, 'a'), false},
            {repeated("\xE3\x83\x87", k.limit), true},       // デ: one unit each
            {repeated("\xE3\x83\x87", k.limit + 1), false},
            {std::string(k.limit - 1, 'a') + "\xF0\x9F\x92\xBE", false},  // a floppy emoji: two
            {std::string(k.limit - 2, 'a') + "\xF0\x9F\x92\xBE", true},
        };
        for (const Label& l : labels) {
            SCOPED_TRACE(std::string(k.fs) + " " + l.text);
            const std::optional<std::string> expected =
                l.fits ? std::nullopt : std::optional<std::string>(error);
            // The same text goes to every dialog that takes a label. The create and format dialogs
            // check it against the file system chosen by fs_index, while the label dialog checks
            // it against the partition's own file system.
            EXPECT_EQ(label_error(l.text, k.fs), expected);

            CreatePartitionDialog create = create_on(true);
            create.file_system_index = k.fs_index;
            create.label = l.text;
            EXPECT_EQ(create_error(create), expected);
            EXPECT_EQ(create_enabled(create), l.fits);
            create.format = false;  // the label is not used then
            EXPECT_EQ(create_error(create), std::nullopt);
            EXPECT_TRUE(create_enabled(create));

            FormatPartitionDialog format = open_format_partition(
                test::inventory_using("CD"), test::data_partition(1, 2, MIB, GIB, 'D', "NTFS", "Data"));
            format.file_system_index = k.fs_index;
            format.label = l.text;
            EXPECT_EQ(format_error(format), expected);
            EXPECT_EQ(format_enabled(format), l.fits);

            LabelLetterDialog letter = open_label_letter(
                test::inventory_using("CD"), test::data_partition(1, 2, MIB, GIB, 'D', k.fs, "Data"));
            letter.label = l.text;
            EXPECT_EQ(label_letter_error(letter), expected);
            EXPECT_EQ(label_letter_enabled(letter), l.fits);
        }
    }
    // An unchanged label is not checked again, and a volume without a known file system has no
    // limit to tell.
    LabelLetterDialog unchanged = open_label_letter(
        test::inventory_using("CD"),
        test::data_partition(1, 2, MIB, GIB, 'D', "FAT32", std::string(20, 'x')));
    // A 20-character label is over FAT32's limit of 11, but it is unchanged, so it raises no error
    // and a letter change can still be applied.
    unchanged.chosen_letter = 'G';
    EXPECT_EQ(label_letter_error(unchanged), std::nullopt);
    EXPECT_TRUE(label_letter_enabled(unchanged));
    EXPECT_EQ(label_error(std::string(40, 'x'), "UDF"), std::nullopt);
}

TEST(AdvancedDialog, OnlyChangesCount) {
    Partition p = test::data_partition(1, 2, MIB, GIB, 'D');
    Disk gpt = test::gpt_disk(1, 100 * GIB, {p});
    // advanced_changed compares each editable flag with its initial value. The script carries only
    // the attributes that changed, so -IsReadOnly is absent here.
    AdvancedOptionsDialog d = open_advanced_options(gpt, p);
    EXPECT_FALSE(advanced_changed(d));
    d.hidden = true;
    EXPECT_TRUE(advanced_changed(d));
    Confirmation c = advanced_confirmation(d);
    EXPECT_EQ(c.body, std::vector<std::string>{"Partition 2 of disk 1 will get the new settings."});
    EXPECT_EQ(c.confirm_label, "Apply changes");
    EXPECT_EQ(c.operation_title, "Updating partition 2 of disk 1");
    EXPECT_FALSE(c.warning);
    EXPECT_TRUE(has(c.script, "-IsHidden $true"));
    EXPECT_FALSE(has(c.script, "-IsReadOnly"));
    d.hidden = false;
    // On a GPT disk the active box is disabled; a stray change of it is no change.
    d.active = true;
    EXPECT_FALSE(advanced_changed(d));
    Disk mbr = gpt;
    mbr.style = "MBR";
    AdvancedOptionsDialog m = open_advanced_options(mbr, p);
    m.active = true;
    EXPECT_TRUE(advanced_changed(m));
    EXPECT_TRUE(has(advanced_confirmation(m).script, "-IsActive $true"));
}

// The running MBR disk of a BIOS computer: an active System Reserved partition and C:.
TEST(AdvancedDialog, RunningMbrDiskKeepsItsBootSettings) {
    Partition reserved = test::data_partition(0, 1, MIB, 500 * MIB, std::nullopt, "NTFS", "System Reserved");
    reserved.is_active = true;
    reserved.is_system = true;
    Partition windows = test::data_partition(0, 2, 501 * MIB, 100 * GIB, 'C');
    windows.is_boot = true;
    Partition data = test::data_partition(0, 3, 101 * GIB, 20 * GIB, 'D');
    Disk disk = test::gpt_disk(0, 128 * GIB, {reserved, windows, data});
    disk.style = "MBR";
    disk.is_boot = disk.is_system = true;

    struct Case {
        const Partition& partition;
        bool read_only_blocked;
    };
    // Every partition on the running disk blocks Active. Read-only is blocked only on the system
    // and boot partitions, so the data partition may still become read only. NoDefaultDriveLetter
    // is blocked on MBR, so that tick changes nothing and no Set-Partition is sent.
    for (const Case& k : std::vector<Case>{{reserved, true}, {windows, true}, {data, false}}) {
        AdvancedOptionsDialog d = open_advanced_options(disk, k.partition);
        // Ticking Active anywhere moves the flag off System Reserved; unticking it there leaves
        // none: either way the computer no longer starts.
        EXPECT_EQ(advanced_active_reason(d), std::string(ADVANCED_RUNNING_ACTIVE)) << k.partition.number;
        d.active = !d.initial_active;
        EXPECT_FALSE(advanced_changed(d)) << k.partition.number;
        EXPECT_EQ(advanced_read_only_reason(d).has_value(), k.read_only_blocked) << k.partition.number;
        d.read_only = true;
        EXPECT_EQ(advanced_changed(d), !k.read_only_blocked) << k.partition.number;
        // NoDefaultDriveLetter is a GPT attribute.
        EXPECT_EQ(advanced_no_letter_reason(d), std::string(ADVANCED_MBR_NO_LETTER));
        d.read_only = false;
        d.no_default_letter = true;
        EXPECT_FALSE(advanced_changed(d)) << k.partition.number;
        EXPECT_FALSE(has(advanced_confirmation(d).script, "Set-Partition")) << k.partition.number;
    }

    // The same layout on a second disk the computer does not start from: Active is free.
    Disk other = disk;
    other.number = 1;
    other.is_boot = other.is_system = false;
    for (Partition& p : other.partitions) p.is_boot = p.is_system = false;
    // The same layout, with no partition or disk marked boot or system, lifts both the active and
    // the read-only reasons.
    AdvancedOptionsDialog d = open_advanced_options(other, other.partitions[1]);
    EXPECT_EQ(advanced_active_reason(d), std::nullopt);
    EXPECT_EQ(advanced_read_only_reason(d), std::nullopt);
    d.active = true;
    EXPECT_TRUE(has(advanced_confirmation(d).script, "-IsActive $true"));

    // A boot partition that is read only already may be made writable again.
    windows.is_read_only = true;
    // A boot partition that is already read only has no read-only reason, so it can be made
    // writable again.
    EXPECT_EQ(advanced_read_only_reason(open_advanced_options(disk, windows)), std::nullopt);
    // On GPT the active box says why it is off, and NoDefaultDriveLetter is offered.
    Disk gpt = test::gpt_disk(1, 100 * GIB, {data});
    AdvancedOptionsDialog g = open_advanced_options(gpt, data);
    // On GPT the active box explains itself with ADVANCED_GPT_ACTIVE, and NoDefaultDriveLetter has
    // no blocking reason.
    EXPECT_EQ(advanced_active_reason(g), std::string(ADVANCED_GPT_ACTIVE));
    EXPECT_EQ(advanced_no_letter_reason(g), std::nullopt);
}

TEST(RepairDialog, ModesAndConfirmation) {
    ScanRepairDialog d = open_scan_repair('e');
    EXPECT_EQ(repair_title(d), "Repair a volume: E:");
    struct Case {
        std::size_t mode;
        const char* switch_text;
        bool warns;
    };
    // Modes 0, 1 and 2 map to -Scan, -SpotFix and -OfflineScanAndFix, and only the offline mode
    // warns. The title and script use the letter upper-cased from 'e'.
    for (const Case& k : std::vector<Case>{{0, "-Scan", false}, {1, "-SpotFix", false}, {2, "-OfflineScanAndFix", true}}) {
        d.mode = k.mode;
        EXPECT_EQ(repair_warning(d).has_value(), k.warns);
        const std::optional<Confirmation> c = repair_confirmation(d);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->title, "Are you sure you want to repair this volume?");
        EXPECT_EQ(c->body, std::vector<std::string>{"Volume E: will be checked."});
        EXPECT_EQ(c->confirm_label, "Start");
        EXPECT_EQ(c->operation_title, "Checking volume E:");
        EXPECT_TRUE(has(c->script, std::string("Repair-Volume -DriveLetter E ") + k.switch_text));
    }
    // A letter that is not a drive letter yields no confirmation at all, so no repair script is
    // built.
    d.letter = '?';
    EXPECT_FALSE(repair_confirmation(d)) << "nothing but a letter gets into a job";
}

}  // namespace
}  // namespace qm
