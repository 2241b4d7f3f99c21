#pragma once
// The Copy-a-partition page: a disk drop-down and a map on each side to click the source and the
// destination partitions, the options, the checks and Start.
#include "pages/copy_partition_state.h"
#include "pages/page_context.h"

namespace qm {

void draw_copy_partition_page(PageContext& context, CopyPartitionState& state);

}  // namespace qm
