#pragma once
// The Manage-disks page: one disk at a time with its partitions and free space, the selected
// item's details, and the disk and partition actions, which open the page's dialogs, ask for a
// confirmation or lead to the Make-bootable page.
#include <optional>

#include "dialogs/dialog_record.h"
#include "pages/manage_actions.h"
#include "pages/manage_state.h"
#include "pages/page_context.h"

namespace qm {

// `dialog` is the window's open-dialog slot; actions that open a dialog replace what it holds.
void draw_manage_page(PageContext& context, ManagePageState& page,
                      std::optional<DialogRecord>& dialog, const SizeQueryStarter& start_size_query);

}  // namespace qm
