#pragma once
// What a partition is for, decided from its type alone so that every page agrees.
#include <string_view>

#include "model/disk.h"

namespace qm {

// The order is used by tables indexed by role (colours, names).
enum class PartitionRole { EfiSystem, MicrosoftReserved, Recovery, Data, Dynamic, Other };

inline constexpr int PARTITION_ROLE_COUNT = 6;

PartitionRole role_of(const Partition& partition);
std::string_view role_name(PartitionRole role);

}  // namespace qm
