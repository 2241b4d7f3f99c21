#pragma once
// Reading a folder of small files the program keeps for itself, removing such a folder, and the
// local clock. Paths are UTF-8.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace qm {

// The names of the plain files directly in the folder, in no particular order: no folders, links,
// junctions or devices. Empty when the folder is missing or cannot be read.
std::vector<std::string> files_in_folder(const std::string& folder);

// A plain file's whole content when it holds at most `limit` bytes; nothing when it is larger, is
// no plain file or cannot be read.
std::optional<std::string> read_small_file(const std::string& path, std::size_t limit);

// Removes the folder with everything in it. A link or junction inside is removed as a link: what
// it points to is never entered. A missing folder is success; otherwise the first failure's text.
Result<Done> remove_folder_tree(const std::string& folder);

// How many minutes the local clock was ahead of UTC at that time (seconds since 1970 UTC), with
// the daylight saving time of that date.
int local_utc_offset_minutes(std::int64_t unix_time);

}  // namespace qm
