#include "update_scene.h"

#include <string>

#include "engine/partition_choices.h"
#include "pages/copy_disk_choices.h"
#include "pages/copy_disk_view.h"

namespace qm::scene {

namespace {

constexpr std::uint64_t MB = 1048576;

RecordedPartition recorded(const Partition& p) { return {p.number, p.guid, p.offset, p.size}; }

}  // namespace

bool stage_update_offer(AppState& state, bool refused) {
    Inventory& inventory = *state.inventory;
    const Disk* source = find_disk(inventory, 0);
    Disk* target = nullptr;
    for (Disk& d : inventory.disks) {
        if (d.number == 3) target = &d;
    }
    if (!source || !target || source->partitions.size() < 4) return false;
    // The copy: the source's partitions at the same places, the main one grown to the end.
    target->style = "GPT";
    target->guid = "{eb952f4d-64a2-4ab9-8e67-7364ebc36144}";
    target->partitions = source->partitions;
    for (std::size_t i = 0; i < target->partitions.size(); ++i) {
        Partition& p = target->partitions[i];
        p.disk = 3;
        p.letter.reset();
        p.access_paths.clear();
        p.is_boot = p.is_system = p.has_windows = false;
        p.guid = "{5c0a1e2d-0000-4000-8000-00000000000" + std::to_string(i + 1) + "}";
    }
    Partition& main = target->partitions[2];
    const Partition& recovery = target->partitions[3];
    const std::uint64_t end = target->size - recovery.size - MB;
    target->partitions[3].offset = end;
    main.size = end - main.offset;
    main.volume_size = main.size;
    main.free = main.size - (source->partitions[2].volume_size - source->partitions[2].free);

    CopyRecord r;
    r.date = "2026-12-14T20:42:03Z";
    r.time = *parse_utc_time(r.date);
    r.complete = true;
    r.source = disk_identity(*source);
    r.target = disk_identity(*target);
    const std::pair<std::size_t, const char*> roles[] = {{0, "efi"}, {2, "data"}, {3, "recovery"}};
    for (const auto& [i, role] : roles) {
        r.pairs.push_back({role, target->partitions[i].file_system.empty() ? "FAT32"
                                                                             : target->partitions[i].file_system,
                           recorded(source->partitions[i]), recorded(target->partitions[i])});
    }
    state.copy_records = {r};
    if (refused) main.size -= 512 * MB;

    choose_source(state.copy_disk, *source);
    choose_target(state.copy_disk, *target);
    return true;
}

bool stage_scheduled_update(AppState& state) {
    if (!stage_update_offer(state, false)) return false;
    const Disk* source = find_disk(*state.inventory, 0);
    const Disk* target = find_disk(*state.inventory, 3);
    CopyScheduleCard& card = state.copy_disk.schedule;
    set_schedule_pair(card, SchedulePair{source->number, target->number, disk_identity(*source),
                                         disk_identity(*target)});
    ScheduleState known;
    known.registered = true;
    known.every = CopySchedule::Weekly;
    known.hour = 3;
    known.weekday = 0;
    known.next_run = "2026-12-20 03:00";
    known.last_run = "2026-12-13 03:00";
    known.last_result = 0;
    known.record_date = "2026-12-13T02:11:40Z";
    known.record_complete = true;
    known.log_file = "C:\\Users\\Public\\AppData\\Local\\Temp\\Quillmoor\\copy-20261213-030012.log";
    take_schedule_answer(card, known);
    card.stale = false;  // the answer above stands: no query of the machine
    return true;
}

}  // namespace qm::scene
