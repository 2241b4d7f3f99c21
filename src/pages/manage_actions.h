#pragma once
// What a click on one of the Manage-disks page's actions does: it opens a dialog (stored in the
// window's dialog slot, replacing any open one), asks for a confirmation, or leads to the
// Make-bootable page. A click on an action that is off does nothing.
#include <cstdint>
#include <functional>
#include <optional>

#include "dialogs/dialog_record.h"
#include "pages/manage_view.h"
#include "pages/page_context.h"

namespace qm {

// Starts asking Windows for a partition's possible sizes; the one answer arrives on the receiver.
using SizeQueryStarter = std::function<SizeQueryReceiver(std::uint32_t disk, std::uint32_t partition)>;

struct ManageTargets {
    std::optional<DialogRecord>& dialog;
    PageRequests& requests;
    const SizeQueryStarter& start_size_query;  // may be empty: the dialog then gets no query
};

void run_disk_action(DiskAction action, const ManageFacts& facts, ManageTargets targets);
void run_partition_action(PartitionAction action, const ManageFacts& facts, ManageTargets targets);

}  // namespace qm
