#pragma once
// What the form dialogs of the Manage-disks page show and enable, and the confirmation each one
// asks for: pure functions of the dialog record, so that tests read every text and flag without
// a window. The draw functions only lay these out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog_record.h"
#include "engine/disk_ops.h"
#include "engine/partition_ops.h"
#include "ui/confirmation.h"

namespace qm {

// Texts shared by several dialogs.
inline constexpr const char* DIALOG_CANCEL_LABEL = "Cancel";
inline constexpr const char* DIALOG_CLOSE_LABEL = "Close";
inline constexpr const char* APPLY_CHANGES_LABEL = "Apply changes";
inline constexpr const char* ASSIGN_LETTER_LABEL = "Assign the following drive letter";
inline constexpr const char* USE_LARGE_FRS_LABEL = "Use large FRS";

// "E:" for a letter, as the drive-letter drop-downs show it.
std::string letter_text(char letter);

// The longest label a file system takes, in UTF-16 units as Windows counts them: NTFS and ReFS
// 32, exFAT 15, FAT and FAT32 11; none for a file system without a known limit.
std::optional<std::size_t> label_limit(std::string_view file_system);
// Why Windows would refuse `label` on `file_system`, or none when it fits. Windows checks only
// when it writes the label, after a format has run, so the dialogs ask before anything starts.
std::optional<std::string> label_error(std::string_view label, std::string_view file_system);

// Erase / initialize.
inline constexpr const char* ERASE_ACTION_LABEL = "Start erasing/initializing the disk now";
std::string erase_title(const EraseDiskDialog& d);
EraseDiskRequest erase_request(const EraseDiskDialog& d);
Confirmation erase_confirmation(const EraseDiskDialog& d);

// Create partition.
inline constexpr const char* CREATE_ACTION_LABEL = "Create the partition now";
inline constexpr const char* EFI_NEEDS_FAT32_TEXT = "EFI system partitions must be formatted FAT32.";
std::string create_subtitle(const CreatePartitionDialog& d);
bool create_size_enabled(const CreatePartitionDialog& d);
bool create_format_fields_enabled(const CreatePartitionDialog& d);
bool create_letter_enabled(const CreatePartitionDialog& d);
bool create_large_frs_enabled(const CreatePartitionDialog& d);
// Shown only on GPT disks and for MBR only, respectively.
bool create_shows_type_choice(const CreatePartitionDialog& d);
bool create_shows_active(const CreatePartitionDialog& d);
std::optional<std::string> create_warning(const CreatePartitionDialog& d);
// A label too long for the chosen file system when formatting; the action is off meanwhile.
std::optional<std::string> create_error(const CreatePartitionDialog& d);
bool create_enabled(const CreatePartitionDialog& d);
// The size the partition gets, in MB: the largest when using all of it.
std::uint64_t create_size_mb(const CreatePartitionDialog& d);
CreatePartitionRequest create_request(const CreatePartitionDialog& d);
Confirmation create_confirmation(const CreatePartitionDialog& d);

// Format partition.
inline constexpr const char* FORMAT_ACTION_LABEL = "Format the partition now";
std::string format_title(const FormatPartitionDialog& d);
bool format_letter_enabled(const FormatPartitionDialog& d);
bool format_large_frs_enabled(const FormatPartitionDialog& d);
// The allocation unit sizes offered for the chosen file system, as indices into ALLOCATION_UNITS
// in table order: only those Windows can format it with, "Default" always first.
std::vector<std::size_t> format_unit_choices(const FormatPartitionDialog& d);
// The chosen size while it is offered, else "Default": a file system changed after a size was
// picked falls back instead of sending Windows a size it refuses.
std::size_t format_unit_index(const FormatPartitionDialog& d);
// Puts format_unit_index back into the record, so that the drop-down shows what will be used.
void settle_format_unit(FormatPartitionDialog& d);
std::optional<std::string> format_error(const FormatPartitionDialog& d);
bool format_enabled(const FormatPartitionDialog& d);
FormatPartitionRequest format_request(const FormatPartitionDialog& d);
Confirmation format_confirmation(const FormatPartitionDialog& d);

// Resize partition.
inline constexpr const char* RESIZE_ACTION_LABEL = "Resize the partition now";
inline constexpr const char* RESIZE_WAITING_TEXT =
    "Asking Windows how far this partition can shrink or grow...";
std::string resize_title(const ResizePartitionDialog& d);
// Takes the size query's answer when it has arrived; true while it is still awaited.
bool poll_size_query(ResizePartitionDialog& d);
bool resize_waiting(const ResizePartitionDialog& d);
// "The partition could not be resized: {}", once the query failed.
std::optional<std::string> resize_error_text(const ResizePartitionDialog& d);
struct ResizeBounds {
    std::uint64_t min_mb = 0;  // rounded up
    std::uint64_t max_mb = 0;  // rounded down
};
// The sizes the new size may take, once Windows reported them.
std::optional<ResizeBounds> resize_bounds(const ResizePartitionDialog& d);
std::string resize_selected_text(const ResizePartitionDialog& d);
// Why the action stays off although Windows answered: it offers one size only.
std::optional<std::string> resize_fixed_reason(const ResizePartitionDialog& d);
std::uint64_t resize_free_after_mb(const ResizePartitionDialog& d);
bool resize_enabled(const ResizePartitionDialog& d);
Confirmation resize_confirmation(const ResizePartitionDialog& d);

// Set label, letter and paths.
inline constexpr const char* LABEL_LETTER_TITLE = "Set label and drive letter";
inline constexpr const char* BROWSE_LABEL = "Browse";
inline constexpr const char* COPY_PATH_LABEL = "Copy";
std::string chosen_letter_text(const LabelLetterDialog& d);
std::string remove_letter_label(char letter);
bool label_letter_combo_enabled(const LabelLetterDialog& d);
UpdatePartitionRequest label_letter_request(const LabelLetterDialog& d);
// A new label too long for the volume's file system.
std::optional<std::string> label_letter_error(const LabelLetterDialog& d);
// The change holds a new label, a removal or a letter to assign, and the label fits.
bool label_letter_enabled(const LabelLetterDialog& d);
// What the confirmation says the change does, one line each: the new label, then the letter
// removed or the letter given.
std::vector<std::string> label_letter_change_lines(const UpdatePartitionRequest& request);
Confirmation label_letter_confirmation(const LabelLetterDialog& d);

// Advanced options.
inline constexpr const char* ADVANCED_TITLE = "Set partition and volume advanced options";
inline constexpr const char* NO_CHANGES_TEXT = "You haven't made any changes!";
inline constexpr const char* ADVANCED_READ_ONLY_LABEL = "This partition is read only";
inline constexpr const char* ADVANCED_NO_LETTER_LABEL =
    "This partition does not automatically receive a drive letter";
inline constexpr const char* ADVANCED_ACTIVE_LABEL =
    "This partition is active (can be booted from) (MBR only)";
inline constexpr const char* ADVANCED_HIDDEN_LABEL =
    "This partition is hidden (can not be seen by users or get access paths)";
inline constexpr const char* ADVANCED_CRITICAL_READ_ONLY =
    "Windows needs this partition to start, so it can't be made read only.";
inline constexpr const char* ADVANCED_RUNNING_ACTIVE =
    "Windows starts from this disk: changing its active partition would stop the computer from "
    "starting.";
inline constexpr const char* ADVANCED_GPT_ACTIVE = "Only partitions of MBR disks can be active.";
inline constexpr const char* ADVANCED_MBR_NO_LETTER =
    "Windows keeps this setting only on GPT disks.";
// Why a check box cannot change, or none while it can. A disabled box keeps its first value.
std::optional<std::string> advanced_read_only_reason(const AdvancedOptionsDialog& d);
std::optional<std::string> advanced_no_letter_reason(const AdvancedOptionsDialog& d);
std::optional<std::string> advanced_active_reason(const AdvancedOptionsDialog& d);
PartitionOptionsRequest advanced_request(const AdvancedOptionsDialog& d);
bool advanced_changed(const AdvancedOptionsDialog& d);
Confirmation advanced_confirmation(const AdvancedOptionsDialog& d);

// Scan and repair.
inline constexpr const char* REPAIR_ACTION_LABEL = "Repair the volume now";
inline constexpr const char* OFFLINE_REPAIR_WARNING =
    "The volume is taken offline while it is fixed; open files on it will be closed.";
std::string repair_title(const ScanRepairDialog& d);
std::optional<std::string> repair_warning(const ScanRepairDialog& d);
// None only for a record without a usable drive letter.
std::optional<Confirmation> repair_confirmation(const ScanRepairDialog& d);

}  // namespace qm
