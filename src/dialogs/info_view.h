#pragma once
// What the two information dialogs list: rows of key and value taken from the listing, and the
// text "Copy to clipboard" puts on the clipboard.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/dialog_record.h"
#include "model/disk.h"

namespace qm {

inline constexpr const char* COPY_TO_CLIPBOARD_TEXT = "Copy to clipboard";
inline constexpr const char* DISK_INFO_NOTE =
    "The disk information listed below was taken directly from Windows' storage service (MSFT_Disk).";
inline constexpr const char* PARTITION_INFO_NOTE =
    "The information below was obtained from the MSFT_Partition and MSFT_Volume classes.";

using InfoRows = std::vector<std::pair<std::string, std::string>>;

std::string disk_info_title(const DiskInfoDialog& d);
std::string partition_info_title(const PartitionInfoDialog& d);

InfoRows disk_info_rows(const Disk& disk);
// Every access path is listed, volume paths included: this is what Windows reports.
InfoRows partition_info_rows(const Partition& partition);

// Every row as "{key}: {value}\n", in grid order.
std::string info_clipboard_text(const InfoRows& rows);

}  // namespace qm
