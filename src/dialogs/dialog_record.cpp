#include "dialogs/dialog_record.h"

#include <algorithm>

#include "common/text.h"
#include "model/disk_rules.h"
#include "model/disk_text.h"

namespace qm {
namespace {

constexpr std::uint64_t MIB_BYTES = 1048576;

bool is_mbr(const Disk& disk) { return ascii_iequals(disk.style, "MBR"); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The first free letter, or Z when none is free (assigning then starts off).
char first_free_or_z(const std::vector<char>& free) { return free.empty() ? 'Z' : free.front(); }

std::size_t file_system_index_of(const std::string& fs) {
    if (ascii_iequals(fs, "FAT32")) return 1;
    if (ascii_iequals(fs, "exFAT")) return 2;
    if (ascii_iequals(fs, "ReFS")) return 3;
    return 0;
}

}  // namespace

std::vector<char> free_drive_letters(const Inventory& inventory) {
    std::vector<char> free;
    for (char c = 'D'; c <= 'Z'; ++c) {
        // A letter of an optical drive, a network share or a subst drive is no partition's.
        bool used = std::find(inventory.used_letters.begin(), inventory.used_letters.end(), c) !=
                    inventory.used_letters.end();
        for (const Disk& d : inventory.disks) {
            for (const Partition& p : d.partitions) {
                if (p.letter && upper(*p.letter) == c) used = true;
            }
        }
        if (!used) free.push_back(c);
    }
    return free;
}

std::uint64_t free_mb_after(const Disk& disk, const Partition& partition) {
    std::optional<std::uint64_t> next;
    for (const Partition& p : disk.partitions) {
        if (p.offset > partition.offset && (!next || p.offset < *next)) next = p.offset;
    }
    const std::uint64_t limit = next ? *next : (disk.size >= MIB_BYTES ? disk.size - MIB_BYTES : 0);
    const std::uint64_t end = partition.offset + partition.size;
    return limit > end ? (limit - end) / MIB_BYTES : 0;
}

std::vector<std::string> user_access_paths(const Partition& partition) {
    std::vector<std::string> paths;
    for (const std::string& p : partition.access_paths) {
        if (!starts_with(p, "\\\\?\\")) paths.push_back(p);
    }
    return paths;
}

DiskInfoDialog open_disk_info(const Disk& disk) { return {disk.number, seen_disk(disk)}; }

PartitionInfoDialog open_partition_info(const Disk& disk, const Partition& partition) {
    return {disk.number, partition.number, seen_partition(disk, partition)};
}

EraseDiskDialog open_erase_disk(const Disk& disk) {
    return {disk.number, device_name(disk), false, true, true, seen_disk(disk)};
}

CreatePartitionDialog open_create_partition(const Inventory& inventory, const Disk& disk,
                                            std::uint64_t offset, std::uint64_t size) {
    CreatePartitionDialog d;
    d.disk = disk.number;
    d.gpt_disk = !is_mbr(disk);
    d.offset = offset;
    d.extent_size = size;
    d.size_mb = size / MIB_BYTES;
    d.largest_mb = d.size_mb;
    d.free_letters = free_drive_letters(inventory);
    d.assign_letter = !d.free_letters.empty();
    d.letter = first_free_or_z(d.free_letters);
    d.seen = seen_disk(disk);
    return d;
}

FormatPartitionDialog open_format_partition(const Inventory& inventory, const Partition& partition) {
    FormatPartitionDialog d;
    d.disk = partition.disk;
    d.partition = partition.number;
    d.free_letters = free_drive_letters(inventory);
    d.assign_letter = !partition.letter && !d.free_letters.empty();
    d.letter = first_free_or_z(d.free_letters);
    d.file_system_index = file_system_index_of(partition.file_system);
    d.partition_name = display_name(partition);
    d.label = partition.label;
    if (const Disk* disk = find_disk(inventory, partition.disk)) {
        d.disk_name = device_name(*disk);
        d.windows_disk = is_windows_disk(*disk);
        d.seen = seen_partition(*disk, partition);
    }
    return d;
}

ResizePartitionDialog open_resize_partition(const Disk& disk, const Partition& partition,
                                            std::optional<SizeQueryReceiver> size_query) {
    ResizePartitionDialog d;
    d.disk = disk.number;
    d.partition = partition.number;
    d.current_size_mb = partition.size / MIB_BYTES;
    d.new_size_mb = d.current_size_mb;
    d.free_after_mb = free_mb_after(disk, partition);
    d.size_query = std::move(size_query);
    // Without a query no answer can come: say so instead of waiting for ever.
    if (!d.size_query) d.error = std::string(SIZE_QUERY_NOT_STARTED);
    d.partition_name = display_name(partition);
    d.file_system = partition.file_system;
    d.seen = seen_partition(disk, partition);
    return d;
}

LabelLetterDialog open_label_letter(const Inventory& inventory, const Partition& partition) {
    LabelLetterDialog d;
    d.disk = partition.disk;
    d.partition = partition.number;
    if (partition.letter) d.current_letter = upper(*partition.letter);
    d.chosen_letter = d.current_letter;
    d.initial_label = partition.label;
    d.label = partition.label;
    d.file_system = partition.file_system;
    d.free_letters = free_drive_letters(inventory);  // D..Z order is sorted
    d.access_paths = user_access_paths(partition);
    if (const Disk* disk = find_disk(inventory, partition.disk)) {
        d.windows_disk = is_windows_disk(*disk);
        d.seen = seen_partition(*disk, partition);
    }
    return d;
}

AdvancedOptionsDialog open_advanced_options(const Disk& disk, const Partition& partition) {
    AdvancedOptionsDialog d;
    d.disk = disk.number;
    d.partition = partition.number;
    d.mbr_disk = is_mbr(disk);
    d.windows_disk = is_windows_disk(disk);
    d.critical_partition = is_critical_partition(partition);
    d.initial_active = d.active = partition.is_active;
    d.initial_hidden = d.hidden = partition.is_hidden;
    d.initial_no_default_letter = d.no_default_letter = partition.no_default_letter;
    d.initial_read_only = d.read_only = partition.is_read_only;
    d.seen = seen_partition(disk, partition);
    return d;
}

ScanRepairDialog open_scan_repair(char letter) { return {upper(letter), 0}; }

}  // namespace qm
