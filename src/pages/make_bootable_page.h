#pragma once
// The Make-bootable page: choose a disk and its Windows partition, see how ready it is to start,
// choose the firmware and options, see the bcdboot command, and start.
#include "pages/make_bootable_state.h"
#include "pages/page_context.h"

namespace qm {

void draw_make_bootable_page(PageContext& context, MakeBootableState& state);

}  // namespace qm
