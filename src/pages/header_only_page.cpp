#include "pages/header_only_page.h"

#include "pages/activity_page.h"
#include "ui/widgets.h"

namespace qm {

PageTitle page_title(Page page) {
    switch (page) {
        case Page::CopyDisk:
            return {"Copy a disk",
                    "Clone a whole disk onto another one, partition by partition. A copied Windows "
                    "can be made to start straight away."};
        case Page::CopyPartition:
            return {"Copy a partition",
                    "Copy the files of one partition onto another partition, on the same disk or a "
                    "different one."};
        case Page::MakeBootable:
            return {"Make a disk bootable",
                    "Write Windows boot files so a computer can start from this disk: after "
                    "copying Windows to a new drive, or to repair a disk that no longer starts."};
        case Page::ManageDisks:
            return {"Manage disks",
                    "See what's on each disk and change it: create, delete, format and resize "
                    "partitions, erase disks and more."};
        case Page::Activity: return {ACTIVITY_TITLE, ACTIVITY_SUBTITLE};
        case Page::About: return {"About", "Quillmoor"};
    }
    return {"", ""};
}

void draw_header_only_page(Page page) {
    const PageTitle title = page_title(page);
    page_header(title.title, title.subtitle);
}

}  // namespace qm
