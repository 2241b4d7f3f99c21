#pragma once
// Everything the Copy-a-partition page shows and enables, as pure functions of its state and the
// listed disks: the drop-down texts, what a click on a map does, which blocks are dimmed, the
// lines under the maps, the checks, the start row and the confirmation.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/partition_copy.h"
#include "model/choice.h"
#include "model/disk.h"
#include "model/disk_map.h"
#include "pages/copy_partition_state.h"
#include "pages/start_reason.h"
#include "ui/confirmation.h"

namespace qm {

// Probe and widget ids of the two sides.
inline constexpr const char* SOURCE_SIDE_ID = "pc_src";
inline constexpr const char* DEST_SIDE_ID = "pc_dst";

inline constexpr float COPY_PARTITION_MAP_HEIGHT = 52.0f;

inline constexpr const char* HINT_CHOOSE_SOURCE = "Click the partition you want to copy";
inline constexpr const char* HINT_CHOOSE_DEST = "Now click the partition that should receive the copy";
inline constexpr const char* HINT_READY = "Check the options, then hit Start partition copy";
inline constexpr const char* HINT_REFUSED = "Fix what is shown in red below, or click other partitions";
inline constexpr const char* SOURCE_CARD_TITLE = "Select the partition to copy:";
inline constexpr const char* DEST_CARD_TITLE = "Select the destination partition:";
inline constexpr const char* OPTIONS_CARD_TITLE = "Options";
inline constexpr const char* FORMAT_FIRST_LABEL =
    "Before copying, format the destination partition with the same file system as the source";
inline constexpr const char* BOOTABLE_LABEL = "Make the destination partition bootable";
inline constexpr const char* SNAP_LABEL = "Take a snapshot first, so files in use are copied too";
inline constexpr const char* NO_FILE_SYSTEM_NOTE =
    "This partition has no file system Quillmoor can read, so it can't be copied.";
inline constexpr const char* SAME_PARTITION_ERROR =
    "The source and the destination are the same partition.";
inline constexpr const char* CRITICAL_DEST_ERROR =
    "The operation is not allowed on a system or critical partition.";
inline constexpr const char* SOURCE_NO_FILE_SYSTEM_ERROR =
    "The source partition has no file system to copy.";
inline constexpr const char* DEST_NO_FILE_SYSTEM_ERROR =
    "The destination has no file system yet: tick the format option.";
inline constexpr const char* RESERVED_DEST_ERROR =
    "The destination is a Microsoft reserved partition, which Windows keeps for itself.";
inline constexpr const char* DEST_READ_ONLY_ERROR = "The destination disk is read only.";
inline constexpr const char* DEST_OFFLINE_ERROR = "The destination disk is offline.";
inline constexpr const char* SOURCE_NOT_WINDOWS_ERROR =
    "The source partition holds no Windows installation, so the copy can't be made bootable.";
inline constexpr const char* START_PARTITION_COPY_LABEL = "Start partition copy";
inline constexpr const char* PARTITION_COPY_CONFIRM_TITLE = "Start partition copy?";
inline constexpr const char* PARTITION_COPY_CONFIRM_LABEL = "Copy now";
inline constexpr const char* ERASE_WORD = "ERASE";

// First display: the first listed disk becomes the source disk while none is chosen, and the
// destination side shows the source disk while it has none of its own.
void settle_disk_choices(CopyPartitionState& state, const Inventory& inventory);

// A drop-down choice: a different disk clears that side's partition. True when it changed.
bool choose_source_disk(CopyPartitionState& state, const Disk& disk);
bool choose_dest_disk(CopyPartitionState& state, const Disk& disk);

// A click on a block of the side's map of `disk`: a partition becomes that side's choice (a dimmed
// one too, so that the checks can say what is wrong with it); unallocated space changes nothing.
// True when it changed.
bool click_source_block(CopyPartitionState& state, const Disk& disk, const MapSegment& segment);
bool click_dest_block(CopyPartitionState& state, const Disk& disk, const MapSegment& segment);

// Undimmed blocks of the source map: partitions with a file system.
bool source_block_lit(const Partition& partition);
// Undimmed blocks of the destination map: all but the source partition itself, boot and system
// partitions, and Microsoft reserved partitions.
bool dest_block_lit(const CopyPartitionState& state, const Partition& partition);

// The chosen partitions as the listing shows them now; nullptr when none is chosen or the chosen
// one is no longer listed (a reload after a change elsewhere).
const Partition* chosen_source(const CopyPartitionState& state, const Inventory& inventory);
const Partition* chosen_dest(const CopyPartitionState& state, const Inventory& inventory);

// What the checks know besides the two partitions and the format option.
struct PartitionCopyContext {
    const Disk* dest_disk = nullptr;  // the destination's disk; nothing when it is not listed
    bool bootable = false;            // the copy is to be made bootable
};
PartitionCopyContext partition_copy_context(const CopyPartitionState& state, const Partition& dest,
                                            const Inventory* inventory);

// The Accent hint above the cards: what to click next, and once both are chosen, what to fix
// while the checks refuse the copy.
std::string copy_partition_hint(const Partition* source, const Partition* dest, bool format_first,
                                const PartitionCopyContext& context = {});

// The lines under the maps: "D: Data  ·  NTFS  ·  250 GB used of 931.5 GB" and
// "E: KINGSTON  ·  FAT32  ·  28.9 GB".
std::string source_partition_line(const Partition& partition);
std::string dest_partition_line(const Partition& partition);
// The red note under the source map when the partition has no file system to read.
std::optional<std::string> source_partition_note(const Partition& partition);

// Bytes the files of the source take; nothing when it has no volume to measure.
std::optional<std::uint64_t> bytes_needed(const Partition& source);
// Room on the destination: the whole partition when it is formatted first; otherwise its volume's
// free bytes (a volume may be smaller than its partition; the partition size without a volume).
std::uint64_t destination_room(const Partition& dest, bool format_first);

// The checks, all of them, in their order; empty when the copy may start. Each refuses what would
// otherwise fail in the job after the destination was already formatted or filled.
std::vector<std::string> partition_copy_errors(const Partition& source, const Partition& dest,
                                               bool format_first,
                                               const PartitionCopyContext& context = {});


// What the bottom of the page shows once both partitions are chosen: the checks' errors, the
// reason beside Start, and whether Start can be clicked (no reason and no error).
struct PartitionCopyStartRow {
    std::vector<std::string> errors;
    std::optional<std::string> reason;
    bool enabled = false;
};
PartitionCopyStartRow partition_copy_start_row(const CopyPartitionState& state,
                                               const Partition& source, const Partition& dest,
                                               const Inventory* inventory, bool operation_running,
                                               bool listing_stale);

// The operation for the chosen partitions and options; the job first checks that both are still
// the partitions the user chose.
PartitionCopyRequest partition_copy_request(const CopyPartitionState& state,
                                            const Partition& source, const Partition& dest);

// What Start asks before the copy runs, naming both partitions with their disks in full.
// `inventory` is the listing they come from.
Confirmation partition_copy_confirmation(const CopyPartitionState& state, const Partition& source,
                                         const Partition& dest, const Inventory& inventory);

}  // namespace qm
