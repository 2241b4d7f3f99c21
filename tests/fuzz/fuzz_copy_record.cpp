// The record of a finished copy read from any text, then matched against disks that carry the
// identities it names: reading and matching never fail in any other way than saying no, and an
// offered update names every recorded pair at a partition the disks have.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/copy_record.h"

namespace {

qm::Disk disk_of(std::uint32_t number, const qm::DiskIdentity& id,
                 const std::vector<qm::RecordedPair>& pairs, bool target) {
    qm::Disk d;
    d.number = number;
    d.guid = id.guid;
    d.signature = id.signature;
    d.serial = id.serial;
    d.unique_id = id.unique_id;
    d.location = id.location;
    d.size = id.size;
    for (const qm::RecordedPair& pair : pairs) {
        const qm::RecordedPartition& r = target ? pair.target : pair.source;
        qm::Partition p;
        p.disk = number;
        p.number = r.number;
        p.guid = r.guid;
        p.offset = r.offset;
        p.size = r.size;
        p.file_system = pair.fs;
        d.partitions.push_back(p);
    }
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<qm::CopyRecord> record = qm::read_copy_record(text);
    if (!record) return 0;
    (void)qm::copy_date_text(record->time, 0);
    qm::Inventory inventory;
    inventory.disks = {disk_of(0, record->source, record->pairs, false),
                       disk_of(1, record->target, record->pairs, true)};
    const qm::CopyRecordMatch match = qm::match_copy_record({*record}, inventory, 0, 1);
    if (match.can_update()) {
        if (match.pairs.size() != record->pairs.size()) std::abort();
        for (const qm::MatchedPair& p : match.pairs) {
            if (!qm::find_partition(inventory.disks[1], p.target_partition) ||
                !qm::find_partition(inventory.disks[0], p.source_partition)) {
                std::abort();
            }
        }
    } else if (match.record && (!match.refusal || match.refusal->empty())) {
        std::abort();
    }
    return 0;
}
