#include "dialogs/dialog_view.h"

#include <algorithm>

#include "common/text.h"
#include "engine/partition_choices.h"
#include "model/disk_text.h"

namespace qm {
namespace {

constexpr std::uint64_t MIB_BYTES = 1048576;
constexpr std::size_t NTFS_INDEX = 0;
constexpr std::size_t FAT32_INDEX = 1;
constexpr std::size_t EFI_TYPE_INDEX = 1;

const char* const LETTER_WARNING = "Programs that use the old drive letter may stop finding their files.";

std::string num(std::uint64_t n) { return std::to_string(n); }

std::string partition_of_disk(std::uint32_t partition, std::uint32_t disk) {
    return "Partition " + num(partition) + " of disk " + num(disk);
}

// The letter a dialog assigns: only when the user asks for one and a free letter exists, so the
// stand-in Z of a machine without free letters is never written into a job.
std::optional<DriveLetter> letter_to_assign(bool assign, const std::vector<char>& free, char letter) {
    if (!assign || free.empty()) return std::nullopt;
    return DriveLetter::from(letter);
}

Confirmation plain_confirmation(std::string title, std::string line, std::string confirm_label,
                                std::string operation_title, std::string script) {
    Confirmation c;
    c.title = std::move(title);
    c.body = {std::move(line)};
    c.confirm_label = std::move(confirm_label);
    c.operation_title = std::move(operation_title);
    c.script = std::move(script);
    return c;
}

}  // namespace

std::string letter_text(char letter) { return std::string(1, letter) + ":"; }

// Erase / initialize.

std::string erase_title(const EraseDiskDialog& d) { return "Erase disk " + num(d.disk); }

EraseDiskRequest erase_request(const EraseDiskDialog& d) {
    return {d.disk, d.zero_fill, d.initialize, d.gpt ? DiskStyle::Gpt : DiskStyle::Mbr,
            d.seen.identity};
}

Confirmation erase_confirmation(const EraseDiskDialog& d) {
    const EraseDiskRequest request = erase_request(d);
    Confirmation c = plain_confirmation(
        "Are you sure you want to erase this disk?",
        d.disk_label + " will be erased" + (d.zero_fill ? " and filled with zeros" : "") + ".",
        "Erase disk", erase_disk_title(request), erase_disk_script(request));
    c.warning = "Every partition and file on it will be lost.";
    c.danger = true;
    c.typed_word = "ERASE";
    return c;
}

// Label limits. SetVolumeLabel (Microsoft's Win32 documentation): "The maximum volume label length
// is 32 characters. FAT filesystems: The maximum volume label length is 11 characters."; exFAT
// labels take 15.

std::optional<std::size_t> label_limit(std::string_view file_system) {
    if (file_system == "NTFS" || file_system == "ReFS") return 32;
    if (file_system == "exFAT") return 15;
    if (file_system == "FAT32" || file_system == "FAT") return 11;
    return std::nullopt;
}

std::optional<std::string> label_error(std::string_view label, std::string_view file_system) {
    const std::optional<std::size_t> limit = label_limit(file_system);
    if (!limit || utf8_to_utf16(label).size() <= *limit) return std::nullopt;
    // Windows' own words for a refused label, then the limit the user has to keep.
    return "The volume label is not valid. " + std::string(indefinite_article(file_system)) + " " +
           std::string(file_system) + " volume label can have at most " + std::to_string(*limit) +
           " characters.";
}

// Create partition.

std::string create_subtitle(const CreatePartitionDialog& d) {
    return "In " + size_text(d.extent_size) + " of unallocated space on disk " + num(d.disk);
}

bool create_size_enabled(const CreatePartitionDialog& d) { return !d.use_all; }
bool create_format_fields_enabled(const CreatePartitionDialog& d) { return d.format; }
bool create_letter_enabled(const CreatePartitionDialog& d) {
    return d.assign_letter && !d.free_letters.empty();
}
bool create_large_frs_enabled(const CreatePartitionDialog& d) {
    return d.format && d.file_system_index == NTFS_INDEX;
}
bool create_shows_type_choice(const CreatePartitionDialog& d) { return d.gpt_disk; }
bool create_shows_active(const CreatePartitionDialog& d) { return !d.gpt_disk; }

std::optional<std::string> create_warning(const CreatePartitionDialog& d) {
    if (d.gpt_disk && d.type_index == EFI_TYPE_INDEX && d.format &&
        d.file_system_index != FAT32_INDEX) {
        return std::string(EFI_NEEDS_FAT32_TEXT);
    }
    return std::nullopt;
}

std::optional<std::string> create_error(const CreatePartitionDialog& d) {
    if (!d.format) return std::nullopt;
    return label_error(d.label, choice_at(FORMAT_FILE_SYSTEMS, d.file_system_index));
}

bool create_enabled(const CreatePartitionDialog& d) { return !create_error(d); }

std::uint64_t create_size_mb(const CreatePartitionDialog& d) {
    if (d.use_all) return d.largest_mb;
    // The field keeps its value within 1 and the largest size; a record set up otherwise (from a
    // listing that changed) still never asks for more than the extent holds.
    return std::clamp<std::uint64_t>(d.size_mb, 1, std::max<std::uint64_t>(d.largest_mb, 1));
}

CreatePartitionRequest create_request(const CreatePartitionDialog& d) {
    CreatePartitionRequest r;
    r.disk = d.disk;
    r.seen = d.seen.identity;
    r.gpt = d.gpt_disk;
    r.offset = d.offset;
    r.use_all_space = d.use_all;
    r.size_mb = create_size_mb(d);
    r.type_index = d.gpt_disk ? d.type_index : 0;
    r.active = !d.gpt_disk && d.active;
    r.format = d.format;
    r.file_system_index = d.file_system_index;
    r.label = d.label;
    r.large_frs = create_large_frs_enabled(d) && d.large_frs;
    r.letter = letter_to_assign(d.assign_letter, d.free_letters, d.letter);
    r.hidden = d.hidden;
    return r;
}

Confirmation create_confirmation(const CreatePartitionDialog& d) {
    const CreatePartitionRequest request = create_request(d);
    const std::string kind =
        d.gpt_disk ? std::string(choice_at(GPT_TYPE_CHOICES, d.type_index).shown) : "primary";
    return plain_confirmation("Are you sure you want to create this partition?",
                              std::string(indefinite_article(kind)) + " " + kind + " partition of " +
                                  size_text(create_size_mb(d) * MIB_BYTES) +
                                  " will be created on disk " + num(d.disk) + ".",
                              "Create partition", create_partition_title(request),
                              create_partition_script(request));
}

// Format partition.

std::string format_title(const FormatPartitionDialog& d) {
    std::string title = "Format a partition: " + d.partition_name;
    if (!d.disk_name.empty()) title += " on " + d.disk_name;
    return title;
}
bool format_letter_enabled(const FormatPartitionDialog& d) {
    return d.assign_letter && !d.free_letters.empty();
}
bool format_large_frs_enabled(const FormatPartitionDialog& d) {
    return d.file_system_index == NTFS_INDEX;
}

std::vector<std::size_t> format_unit_choices(const FormatPartitionDialog& d) {
    const std::string_view fs = choice_at(FORMAT_FILE_SYSTEMS, d.file_system_index);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < ALLOCATION_UNITS.size(); ++i) {
        if (allocation_unit_fits(fs, ALLOCATION_UNITS[i].bytes)) out.push_back(i);
    }
    return out;
}

std::size_t format_unit_index(const FormatPartitionDialog& d) {
    const std::vector<std::size_t> offered = format_unit_choices(d);
    return std::find(offered.begin(), offered.end(), d.allocation_unit_index) != offered.end()
               ? d.allocation_unit_index
               : 0;
}

void settle_format_unit(FormatPartitionDialog& d) { d.allocation_unit_index = format_unit_index(d); }

std::optional<std::string> format_error(const FormatPartitionDialog& d) {
    return label_error(d.label, choice_at(FORMAT_FILE_SYSTEMS, d.file_system_index));
}

bool format_enabled(const FormatPartitionDialog& d) { return !format_error(d); }

FormatPartitionRequest format_request(const FormatPartitionDialog& d) {
    FormatPartitionRequest r;
    r.disk = d.disk;
    r.partition = d.partition;
    r.seen = identity_of(d.seen);
    r.file_system_index = d.file_system_index;
    r.label = d.label;
    r.quick = d.quick;
    r.large_frs = format_large_frs_enabled(d) && d.large_frs;
    r.allocation_unit_index = format_unit_index(d);
    r.letter = letter_to_assign(d.assign_letter, d.free_letters, d.letter);
    return r;
}

Confirmation format_confirmation(const FormatPartitionDialog& d) {
    const FormatPartitionRequest request = format_request(d);
    Confirmation c = plain_confirmation(
        "Are you sure you want to format this partition?",
        (d.seen.name.empty() ? d.partition_name : d.seen.name) + " will be formatted as " +
            std::string(choice_at(FORMAT_FILE_SYSTEMS, d.file_system_index)) + ".",
        "Format", format_partition_title(request), format_partition_script(request));
    c.warning = "Every file on it will be lost.";
    if (d.windows_disk) add_warning(c, WINDOWS_DISK_WARNING);
    c.danger = true;
    c.typed_word = "FORMAT";
    return c;
}

// Resize partition.

std::string resize_title(const ResizePartitionDialog& d) {
    return "Resize a partition: " + d.partition_name;
}

bool poll_size_query(ResizePartitionDialog& d) {
    if (!d.size_query) return false;
    std::optional<Result<SupportedSize>> answer = d.size_query->try_receive();
    if (!answer) return true;
    d.size_query.reset();
    if (!answer->ok()) {
        d.error = answer->error();
    } else if (answer->value().max_bytes == 0) {
        d.error = "Windows did not report the possible sizes. Administrator rights are needed.";
    } else {
        d.supported = answer->value();
    }
    return false;
}

bool resize_waiting(const ResizePartitionDialog& d) { return !d.supported && !d.error; }

std::optional<std::string> resize_error_text(const ResizePartitionDialog& d) {
    if (!d.error) return std::nullopt;
    return "The partition could not be resized: " + *d.error;
}

std::optional<ResizeBounds> resize_bounds(const ResizePartitionDialog& d) {
    if (!d.supported || d.error) return std::nullopt;
    ResizeBounds b;
    b.min_mb = d.supported->min_bytes / MIB_BYTES + (d.supported->min_bytes % MIB_BYTES ? 1 : 0);
    b.max_mb = d.supported->max_bytes / MIB_BYTES;
    // Sizes that are not whole MiB can round past each other (a partition that cannot be resized
    // reports its own size twice): then the largest whole size is the only one offered.
    b.min_mb = std::min(b.min_mb, b.max_mb);
    return b;
}

std::string resize_selected_text(const ResizePartitionDialog& d) {
    return num(d.new_size_mb) + " MB (now " + num(d.current_size_mb) + " MB)";
}

std::optional<std::string> resize_fixed_reason(const ResizePartitionDialog& d) {
    const std::optional<ResizeBounds> bounds = resize_bounds(d);
    if (!bounds || bounds->min_mb != bounds->max_mb) return std::nullopt;
    const std::string reason = "Windows can't make this partition smaller or larger";
    // Windows grows a file system only on NTFS, RAW and ReFS volumes ("FSCTL_EXTEND_VOLUME",
    // Microsoft's Win32 documentation), so a FAT volume keeps its size.
    const std::string& fs = d.file_system;
    if (ascii_iequals(fs, "FAT") || ascii_iequals(fs, "FAT32") || ascii_iequals(fs, "exFAT")) {
        return reason + ": it resizes NTFS and ReFS volumes, not " + fs + " ones.";
    }
    return reason + ".";
}

std::uint64_t resize_free_after_mb(const ResizePartitionDialog& d) {
    const std::uint64_t room = d.current_size_mb + d.free_after_mb;
    return room > d.new_size_mb ? room - d.new_size_mb : 0;
}

bool resize_enabled(const ResizePartitionDialog& d) {
    const std::optional<ResizeBounds> bounds = resize_bounds(d);
    return bounds && d.new_size_mb != d.current_size_mb && d.new_size_mb >= bounds->min_mb &&
           d.new_size_mb <= bounds->max_mb;
}

Confirmation resize_confirmation(const ResizePartitionDialog& d) {
    const ResizePartitionRequest request{d.disk, d.partition, d.new_size_mb, identity_of(d.seen)};
    Confirmation c = plain_confirmation(
        "Are you sure you want to resize this partition?",
        d.partition_name + " will go from " + num(d.current_size_mb) + " MB to " +
            num(d.new_size_mb) + " MB.",
        "Resize", resize_partition_title(request), resize_partition_script(request));
    c.warning = "Back up important files first: resizing moves data around.";
    return c;
}

// Set label, letter and paths.

std::string chosen_letter_text(const LabelLetterDialog& d) {
    return d.chosen_letter ? letter_text(*d.chosen_letter) : "none";
}

std::string remove_letter_label(char letter) {
    return "Remove current drive letter (" + letter_text(letter) + ")";
}

bool label_letter_combo_enabled(const LabelLetterDialog& d) { return !d.remove_letter; }

UpdatePartitionRequest label_letter_request(const LabelLetterDialog& d) {
    UpdatePartitionRequest r;
    r.disk = d.disk;
    r.partition = d.partition;
    r.seen = identity_of(d.seen);
    if (d.label != d.initial_label) r.new_label = d.label;
    r.current_letter = DriveLetter::from(d.current_letter);
    r.remove_letter = d.remove_letter && r.current_letter.has_value();
    if (!r.remove_letter) {
        const std::optional<DriveLetter> chosen = DriveLetter::from(d.chosen_letter);
        if (chosen && chosen != r.current_letter) r.new_letter = chosen;
    }
    return r;
}

std::optional<std::string> label_letter_error(const LabelLetterDialog& d) {
    const UpdatePartitionRequest r = label_letter_request(d);
    if (!r.new_label) return std::nullopt;
    return label_error(*r.new_label, d.file_system);
}

bool label_letter_enabled(const LabelLetterDialog& d) {
    const UpdatePartitionRequest r = label_letter_request(d);
    return (r.new_label || r.remove_letter || r.new_letter) && !label_letter_error(d);
}

std::vector<std::string> label_letter_change_lines(const UpdatePartitionRequest& r) {
    std::vector<std::string> lines;
    if (r.new_label) {
        lines.push_back(r.new_label->empty() ? std::string("Its label is cleared.")
                                             : "Its label becomes \"" + *r.new_label + "\".");
    }
    if (r.remove_letter && r.current_letter) {
        lines.push_back("Its drive letter " + letter_text(r.current_letter->value()) +
                        " is removed.");
    } else if (r.new_letter) {
        std::string line = letter_text(r.new_letter->value()) + " becomes its drive letter";
        if (r.current_letter) line += " (it was " + letter_text(r.current_letter->value()) + ")";
        lines.push_back(line + ".");
    }
    return lines;
}

Confirmation label_letter_confirmation(const LabelLetterDialog& d) {
    const UpdatePartitionRequest request = label_letter_request(d);
    Confirmation c = plain_confirmation("Are you sure you want to apply the selected changes?",
                                        partition_of_disk(d.partition, d.disk) + " will be updated.",
                                        APPLY_CHANGES_LABEL, update_partition_title(request),
                                        update_partition_script(request));
    for (std::string& line : label_letter_change_lines(request)) c.body.push_back(std::move(line));
    if (request.remove_letter || request.new_letter) c.warning = LETTER_WARNING;
    if (d.windows_disk) add_warning(c, WINDOWS_DISK_WARNING);
    return c;
}

// Advanced options.

// A read-only boot or system partition, or another active partition on the disk the computer
// starts from, leaves Windows unable to start; the job refuses both as well.
std::optional<std::string> advanced_read_only_reason(const AdvancedOptionsDialog& d) {
    // One that is read only already may still be made writable again.
    if (d.critical_partition && !d.initial_read_only) return std::string(ADVANCED_CRITICAL_READ_ONLY);
    return std::nullopt;
}

// NoDefaultDriveLetter is a GPT attribute (MSFT_Partition SetAttributes: honoured only on GPT
// disks); the job would fail on MBR.
std::optional<std::string> advanced_no_letter_reason(const AdvancedOptionsDialog& d) {
    if (d.mbr_disk) return std::string(ADVANCED_MBR_NO_LETTER);
    return std::nullopt;
}

std::optional<std::string> advanced_active_reason(const AdvancedOptionsDialog& d) {
    if (!d.mbr_disk) return std::string(ADVANCED_GPT_ACTIVE);
    if (d.windows_disk) return std::string(ADVANCED_RUNNING_ACTIVE);
    return std::nullopt;
}

PartitionOptionsRequest advanced_request(const AdvancedOptionsDialog& d) {
    PartitionOptionsRequest r;
    r.disk = d.disk;
    r.partition = d.partition;
    r.seen = identity_of(d.seen);
    // A box that cannot change keeps what the partition has, whatever the record holds.
    auto choice = [](bool initial, bool edited, const std::optional<std::string>& blocked) {
        return AttributeChoice{initial, blocked ? initial : edited};
    };
    r.read_only = choice(d.initial_read_only, d.read_only, advanced_read_only_reason(d));
    r.no_default_drive_letter =
        choice(d.initial_no_default_letter, d.no_default_letter, advanced_no_letter_reason(d));
    r.active = choice(d.initial_active, d.active, advanced_active_reason(d));
    r.hidden = {d.initial_hidden, d.hidden};
    return r;
}

bool advanced_changed(const AdvancedOptionsDialog& d) {
    const PartitionOptionsRequest r = advanced_request(d);
    for (const AttributeChoice& a : {r.read_only, r.no_default_drive_letter, r.active, r.hidden}) {
        if (a.current != a.chosen) return true;
    }
    return false;
}

Confirmation advanced_confirmation(const AdvancedOptionsDialog& d) {
    const PartitionOptionsRequest request = advanced_request(d);
    Confirmation c = plain_confirmation(
        "Are you sure you want to apply the selected changes?",
        partition_of_disk(d.partition, d.disk) + " will get the new settings.", APPLY_CHANGES_LABEL,
        partition_options_title(request), partition_options_script(request));
    if (d.windows_disk) add_warning(c, WINDOWS_DISK_WARNING);
    return c;
}

// Scan and repair.

std::string repair_title(const ScanRepairDialog& d) {
    return "Repair a volume: " + letter_text(d.letter);
}

std::optional<std::string> repair_warning(const ScanRepairDialog& d) {
    if (d.mode == 2) return std::string(OFFLINE_REPAIR_WARNING);
    return std::nullopt;
}

std::optional<Confirmation> repair_confirmation(const ScanRepairDialog& d) {
    const std::optional<DriveLetter> letter = DriveLetter::from(d.letter);
    if (!letter) return std::nullopt;
    return plain_confirmation("Are you sure you want to repair this volume?",
                              "Volume " + letter_text(letter->value()) + " will be checked.", "Start",
                              repair_volume_title(*letter), repair_volume_script(*letter, d.mode));
}

}  // namespace qm
