// Sample bodies of the disk copy, partition copy, make bootable and boot check, with texts that
// test the quoting.
#include "engine/bootable.h"
#include "engine/disk_copy.h"
#include "engine/partition_copy.h"
#include "sample_scripts.h"

QM_SAMPLE_SCRIPTS(copy_and_boot_samples) {
    using namespace qm;
    const std::string hostile = "Bob\xE2\x80\x99s \"disk\" $(x) `n '";

    DiskCopyRequest copy;
    copy.source_disk = 0;
    copy.target_disk = 3;
    copy.style = "GPT";
    PlanEntry esp;
    esp.name = "New EFI system partition";
    esp.fs = "FAT32";
    esp.label = "System";
    esp.role = "efi";
    esp.offset_mb = 1;
    esp.size_mb = 100;
    esp.min_mb = 100;
    PlanEntry windows;
    windows.name = "C: Windows";
    windows.fs = "NTFS";
    windows.label = hostile;
    windows.role = "data";
    windows.offset_mb = 101;
    windows.size_mb = 200000;
    windows.min_mb = 52564;
    windows.used_bytes = 52428800000;
    windows.source_number = 3;
    windows.copy = true;
    windows.hidden = true;
    windows.has_windows = true;
    copy.plan = {esp, windows};
    out.job("disk-copy-gpt", disk_copy_body(copy));
    copy.style = "MBR";
    copy.plan = {windows};
    copy.plan[0].active = true;
    copy.shutdown = true;
    copy.full = true;
    out.job("disk-copy-mbr", disk_copy_body(copy));
    copy.plan.clear();
    out.job("disk-copy-empty", disk_copy_body(copy));

    PartitionCopyRequest part;
    part.source_disk = 1;
    part.source_partition = 2;
    part.dest_disk = 2;
    part.dest_partition = 1;
    part.fs = "NTFS";
    part.label = hostile;
    part.bootable = true;
    out.job("partition-copy", partition_copy_body(part));

    MakeBootableRequest boot;
    boot.disk = 0;
    boot.partition = 3;
    out.job("make-bootable-auto", make_bootable_body(boot));
    boot.mode = BootMode::Both;
    boot.locale = hostile;
    boot.fresh = true;
    boot.create_esp = false;
    boot.verify = false;
    out.job("make-bootable-all", make_bootable_body(boot));

    out.job("boot-check", boot_check_body(0));
}
