#pragma once
// The pages whose contents are still to come show their header only.
#include "pages/page.h"

namespace qm {

struct PageTitle {
    const char* title;
    const char* subtitle;
};

// The header of the Copy-a-disk, Copy-a-partition, Make-bootable and Manage-disks pages.
PageTitle page_title(Page page);

void draw_header_only_page(Page page);

}  // namespace qm
