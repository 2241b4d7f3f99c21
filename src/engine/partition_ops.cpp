#include "engine/partition_ops.h"

#include <vector>

#include "common/powershell_text.h"
#include "engine/identity_guard.h"
#include "engine/partition_choices.h"

namespace qm {
namespace {

constexpr std::uint64_t MB = 1048576;

std::string num(std::uint64_t value) { return std::to_string(value); }

std::string letter_text(DriveLetter letter) { return std::string(1, letter.value()); }

std::string partition_of_disk(std::uint32_t partition, std::uint32_t disk) {
    return "partition " + num(partition) + " of disk " + num(disk);
}

// "-DiskNumber 1 -PartitionNumber 2" with the partition given as a number or as a variable.
std::string target(std::uint32_t disk, const std::string& partition) {
    return "-DiskNumber " + num(disk) + " -PartitionNumber " + partition;
}

// Delete, format and read only stop here, before changing anything, on the running system's
// partitions.
std::string refuse_critical_partition_line() {
    return "if ($p.IsBoot -or $p.IsSystem) { throw 'The operation is not allowed on a system or "
           "critical partition.' }\n";
}

// The end of a closing message when Format-Part fell back to diskpart although large file
// records were asked for.
constexpr std::string_view WITHOUT_LARGE_FRS =
    "without large file records: Format-Volume failed, and diskpart cannot use them. Format it "
    "again to try once more.";

// What a create leaves undone when the format fails: ", so it did not get the drive letter K:
// or the EFI system type", or nothing when only the format was asked for.
std::string not_done_after_format(const CreatePartitionRequest& r) {
    std::vector<std::string> missed;
    if (r.letter) missed.push_back("the drive letter " + letter_text(*r.letter) + ":");
    if (r.gpt) {
        const GptTypeChoice& type = choice_at(GPT_TYPE_CHOICES, r.type_index);
        if (!type.applied.empty()) missed.push_back("the " + std::string(type.shown) + " type");
    }
    if (r.hidden) missed.push_back("the hidden attribute");
    if (missed.empty()) return "";
    std::string text = ", so it did not get " + missed.front();
    for (std::size_t i = 1; i < missed.size(); ++i) {
        text += (i + 1 == missed.size() ? " or " : ", ") + missed[i];
    }
    return text;
}

}  // namespace

std::string create_partition_title(const CreatePartitionRequest& r) {
    return "Creating a partition on disk " + num(r.disk);
}

std::string create_partition_script(const CreatePartitionRequest& r) {
    const std::string d = num(r.disk);
    std::string s = disk_guard_line(r.disk, r.seen);
    s += "Step 'Creating a partition on disk " + d + " ...'\n";
    // Windows would refuse a label too long for the file system only after the partition exists.
    if (r.format) {
        s += "Assert-LabelFits " + quote_for_powershell(r.label) + " " +
             quote_for_powershell(choice_at(FORMAT_FILE_SYSTEMS, r.file_system_index)) + "\n";
    }
    s += "$np = @{ DiskNumber = " + d + "; Offset = [uint64]" + num(r.offset) + " }\n";
    if (r.use_all_space) {
        s += "$np.UseMaximumSize = $true\n";
    } else {
        s += "$np.Size = [uint64]" + num(r.size_mb * MB) + "\n";
    }
    // Every GPT partition starts as basic data; another type is applied once it is formatted.
    if (r.gpt) {
        s += "$np.GptType = " + quote_for_powershell(GPT_TYPE_BASIC) + "\n";
    } else if (r.active) {
        s += "$np.IsActive = $true\n";
    }
    s += "$p = New-Partition @np\n";
    s += "$n = [int]$p.PartitionNumber\n";
    s += "Ok \"Successfully created the partition $n\"\n";
    if (r.format) {
        s += "Step \"Formatting the partition $n\"\n";
        // A partition left without a file system must not be reported as made, nor get the
        // type or letter it was meant to have: an EFI type on a volume that cannot hold boot
        // files would make firmware look for them there. The job ends here, saying both.
        s += "try { Format-Part " + d + " $n " +
             quote_for_powershell(choice_at(FORMAT_FILE_SYSTEMS, r.file_system_index)) + " " +
             quote_for_powershell(r.label) + " $false " + powershell_bool(r.large_frs) +
             " 0; Ok \"Successfully formatted the partition $n\" } catch { throw (\"Partition $n "
             "was created, but it could not be formatted" + not_done_after_format(r) +
             ": format it or delete it. \" + $_.Exception.Message) }\n";
    }
    if (r.letter) {
        s += "try { Set-Partition " + target(r.disk, "$n") + " -NewDriveLetter '" +
             letter_text(*r.letter) +
             "' -Confirm:$false } catch { Warn 'The partition was created, but the drive letter could not be "
             "assigned.' }\n";
    }
    if (r.gpt) {
        const std::string_view type = choice_at(GPT_TYPE_CHOICES, r.type_index).applied;
        if (!type.empty()) {
            s += "Set-Partition " + target(r.disk, "$n") + " -GptType " +
                 quote_for_powershell(type) + " -Confirm:$false\n";
        }
    }
    if (r.hidden) s += "Set-Partition " + target(r.disk, "$n") + " -IsHidden $true -Confirm:$false\n";
    s += "$script:Done = \"Partition $n was created.\"\n";
    if (r.format && r.large_frs && choice_at(FORMAT_FILE_SYSTEMS, r.file_system_index) == "NTFS") {
        s += "if ($script:LargeFrsDropped) { $script:Done = \"Partition $n was created, but " +
             std::string(WITHOUT_LARGE_FRS) + "\" }\n";
    }
    return s;
}

std::string delete_partition_title(std::uint32_t disk, std::uint32_t partition) {
    return "Deleting " + partition_of_disk(partition, disk);
}

std::string delete_partition_script(std::uint32_t disk, std::uint32_t partition,
                                    const PartitionIdentity& seen) {
    const std::string d = num(disk);
    const std::string p = num(partition);
    std::string s = partition_guard_lines(disk, partition, seen);
    s += "Step 'Deleting the partition " + p + " ...'\n";
    s += "$p = Get-Part " + d + " " + p + "\n";
    s += refuse_critical_partition_line();
    s += "Remove-Partition " + target(disk, p) + " -Confirm:$false\n";
    s += "Ok 'Successfully deleted the partition " + p + "'\n";
    s += "$script:Done = 'Partition " + p + " was deleted.'\n";
    return s;
}

std::string format_partition_title(const FormatPartitionRequest& r) {
    return "Formatting " + partition_of_disk(r.partition, r.disk);
}

std::string format_partition_script(const FormatPartitionRequest& r) {
    const std::string d = num(r.disk);
    const std::string p = num(r.partition);
    const std::string_view fs = choice_at(FORMAT_FILE_SYSTEMS, r.file_system_index);
    std::string s = partition_guard_lines(r.disk, r.partition, r.seen);
    s += "Step 'Preparing to format the partition " + p + " ...'\n";
    s += "$p = Get-Part " + d + " " + p + "\n";
    s += refuse_critical_partition_line();
    s += "Step 'Formatting the partition " + p + "'\n";
    s += "Format-Part " + d + " " + p + " " + quote_for_powershell(fs) + " " +
         quote_for_powershell(r.label) + " " + powershell_bool(!r.quick) + " " +
         powershell_bool(r.large_frs) + " " +
         num(choice_at(ALLOCATION_UNITS, r.allocation_unit_index).bytes) + "\n";
    s += "Ok 'Successfully formatted the partition " + p + "'\n";
    if (r.letter) {
        s += "try { Set-Partition " + target(r.disk, p) + " -NewDriveLetter '" +
             letter_text(*r.letter) +
             "' -Confirm:$false } catch { Warn 'The partition was formatted, but the drive letter could not be "
             "assigned.' }\n";
    }
    // The file system name comes from the fixed table, so it can be written bare.
    s += "$script:Done = 'Partition " + p + " was formatted as " + std::string(fs) + ".'\n";
    if (r.large_frs && fs == "NTFS") {
        s += "if ($script:LargeFrsDropped) { $script:Done = 'Partition " + p + " was formatted as " +
             std::string(fs) + ", but " + std::string(WITHOUT_LARGE_FRS) + "' }\n";
    }
    return s;
}

std::string resize_partition_title(const ResizePartitionRequest& r) {
    return "Resizing " + partition_of_disk(r.partition, r.disk);
}

std::string resize_partition_script(const ResizePartitionRequest& r) {
    const std::string p = num(r.partition);
    std::string s = partition_guard_lines(r.disk, r.partition, r.seen);
    s += "Step 'Resizing the partition " + p + " ...'\n";
    s += "Resize-Partition " + target(r.disk, p) + " -Size ([uint64]" + num(r.size_mb * MB) + ") -Confirm:$false\n";
    s += "Ok 'The partition was resized.'\n";
    s += "$script:Done = 'Partition " + p + " is now " + num(r.size_mb) + " MB.'\n";
    return s;
}

std::string update_partition_title(const UpdatePartitionRequest& r) {
    return "Updating " + partition_of_disk(r.partition, r.disk);
}

std::string update_partition_script(const UpdatePartitionRequest& r) {
    const std::string d = num(r.disk);
    const std::string p = num(r.partition);
    std::string s = partition_guard_lines(r.disk, r.partition, r.seen);
    if (r.new_label) {
        s += "$v = Get-Part " + d + " " + p + " | Get-Volume\n";
        s += "Assert-LabelFits " + quote_for_powershell(*r.new_label) + " \"$($v.FileSystem)\"\n";
        s += "$v | Set-Volume -NewFileSystemLabel " + quote_for_powershell(*r.new_label) + "\n";
        s += "Ok 'The label was successfully changed!'\n";
    }
    if (r.remove_letter) {
        if (r.current_letter) {
            s += "Remove-PartitionAccessPath " + target(r.disk, p) + " -AccessPath '" +
                 letter_text(*r.current_letter) + ":\\' -Confirm:$false\n";
            s += "Ok 'The drive letter was successfully removed!'\n";
        }
    } else if (r.new_letter && r.new_letter != r.current_letter) {
        s += "Set-Partition " + target(r.disk, p) + " -NewDriveLetter '" +
             letter_text(*r.new_letter) + "' -Confirm:$false\n";
        s += "Ok 'The drive letter was successfully changed!'\n";
    }
    s += "$script:Done = 'Partition " + p + " was updated.'\n";
    return s;
}

std::string partition_options_title(const PartitionOptionsRequest& r) {
    return "Updating " + partition_of_disk(r.partition, r.disk);
}

std::string partition_options_script(const PartitionOptionsRequest& r) {
    struct Row {
        const AttributeChoice& choice;
        const char* parameter;
        const char* report;
    };
    const Row rows[] = {
        {r.read_only, "-IsReadOnly", "Ok \"The partition's read only attribute was changed\""},
        {r.no_default_drive_letter, "-NoDefaultDriveLetter",
         "Ok \"The partition's NoDefaultDriveLetter attribute was changed\""},
        {r.active, "-IsActive", "Ok 'The partition active flag was changed'"},
        {r.hidden, "-IsHidden", "Ok \"The partition's hidden attribute was changed\""},
    };
    const std::string p = num(r.partition);
    std::string s = partition_guard_lines(r.disk, r.partition, r.seen);
    // Checked before the first change: a read-only boot or system partition, or a different
    // active partition on the disk the computer starts from, leaves Windows unable to start.
    if (r.read_only.chosen && !r.read_only.current) {
        s += "$p = Get-Part " + num(r.disk) + " " + p + "\n";
        s += refuse_critical_partition_line();
    }
    if (r.active.chosen != r.active.current) {
        s += "$d = Get-Disk -Number " + num(r.disk) + "\n";
        s += "if ($d.IsBoot -or $d.IsSystem) { throw \"Windows starts from this disk, so its "
             "active partition can't be changed.\" }\n";
    }
    for (const Row& row : rows) {
        if (row.choice.chosen == row.choice.current) continue;
        s += "Set-Partition " + target(r.disk, p) + " " + row.parameter + " " +
             powershell_bool(row.choice.chosen) + " -Confirm:$false\n";
        s += std::string(row.report) + "\n";
    }
    s += "$script:Done = 'Partition " + p + " was updated.'\n";
    return s;
}

std::string repair_volume_title(DriveLetter letter) {
    return "Checking volume " + letter_text(letter) + ":";
}

std::string repair_volume_script(DriveLetter letter, std::size_t mode_index) {
    const std::string l = letter_text(letter);
    std::string s;
    s += "Step 'Checking volume " + l + ": ...'\n";
    s += "$r = Repair-Volume -DriveLetter " + l + " " +
         std::string(choice_at(REPAIR_MODES, mode_index).switch_text) + " -Confirm:$false\n";
    s += "Log \"Result: $r\"\n";
    // Repair-Volume answers with the name of a result; the user reads a sentence instead. The
    // title already names the volume, so the sentence need not.
    s += "$script:Done = switch (\"$r\") {\n";
    s += "  'NoErrorsFound' { 'No errors were found.' }\n";
    s += "  'ErrorsFixed' { 'Errors were found and fixed.' }\n";
    s += "  'ErrorsFound' { 'Errors were found: repair the volume with \"Fix errors on the disk\" "
         "to fix them.' }\n";
    s += "  default { \"Windows reported $r.\" }\n";
    s += "}\n";
    return s;
}

std::string optimize_volume_title(DriveLetter letter) {
    return "Optimizing " + letter_text(letter) + ":";
}

std::string optimize_volume_script(DriveLetter letter) {
    const std::string l = letter_text(letter);
    std::string s;
    s += "Step 'Optimizing volume " + l + ": (trim on SSDs, defragment on hard drives) ...'\n";
    s += "Optimize-Volume -DriveLetter " + l + " -Verbose -Confirm:$false 4>&1 | ForEach-Object { Log \"$_\" }\n";
    s += "$script:Done = 'Volume " + l + ": was optimized.'\n";
    return s;
}

}  // namespace qm
