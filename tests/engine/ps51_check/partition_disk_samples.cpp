// Sample bodies of the partition and disk operations, with texts that test the quoting.
#include "engine/disk_ops.h"
#include "engine/partition_ops.h"
#include "engine/size_query.h"
#include "sample_scripts.h"

QM_SAMPLE_SCRIPTS(partition_and_disk_samples) {
    using namespace qm;
    const DriveLetter e = *DriveLetter::from('E');
    const DriveLetter f = *DriveLetter::from('F');
    const std::string hostile = "Bob\xE2\x80\x99s \"disk\" $(x) `n '";

    out.job("job-empty", "");

    CreatePartitionRequest create;
    create.disk = 1;
    create.offset = 1048576;
    create.use_all_space = false;
    create.size_mb = 500;
    create.type_index = 1;
    create.label = hostile;
    create.letter = e;
    create.hidden = true;
    out.job("create-gpt", create_partition_script(create));
    create.gpt = false;
    create.active = true;
    create.use_all_space = true;
    create.format = false;
    out.job("create-mbr", create_partition_script(create));

    out.job("delete", delete_partition_script(1, 2));

    FormatPartitionRequest format;
    format.disk = 1;
    format.partition = 2;
    format.label = hostile;
    format.quick = false;
    format.large_frs = true;
    format.allocation_unit_index = 6;
    format.letter = f;
    out.job("format", format_partition_script(format));

    out.job("resize", resize_partition_script({1, 2, 120000}));

    UpdatePartitionRequest update;
    update.disk = 1;
    update.partition = 2;
    update.new_label = hostile;
    update.current_letter = e;
    update.remove_letter = true;
    out.job("update-remove", update_partition_script(update));
    update.remove_letter = false;
    update.new_letter = f;
    out.job("update-letter", update_partition_script(update));

    out.job("options", partition_options_script(
                           {1, 2, {false, true}, {false, true}, {true, false}, {false, true}}));
    for (std::size_t mode = 0; mode < 3; ++mode) {
        out.job("repair-" + std::to_string(mode), repair_volume_script(e, mode));
    }
    out.job("optimize", optimize_volume_script(e));

    out.job("erase", erase_disk_script({2, false, false, DiskStyle::Gpt}));
    out.job("erase-zero-init", erase_disk_script({2, true, true, DiskStyle::Mbr}));
    out.job("convert", convert_disk_script(2, DiskStyle::Gpt));
    DiskIdentity seen;
    seen.guid = "{b3e8f1a2-4c6d-4e9f-8a1b-2c3d4e5f6a7b}";
    seen.serial = "S6PUNX0T402117K";
    seen.size = 1000204886016;
    PartitionIdentity part_seen;
    part_seen.disk = seen;
    part_seen.offset = 17825792;
    out.job("convert-guarded", convert_disk_script(2, DiskStyle::Gpt, seen));
    out.job("delete-guarded", delete_partition_script(1, 2, part_seen));
    out.job("eject", eject_disk_script(3, {e, f}));

    out.script("size-query", supported_size_command(1, 2));
}
