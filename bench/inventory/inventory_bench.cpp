// Reading the inventory of a machine with 64 disks (four partitions each), as the UI does after
// every operation; and the per-frame model functions over the result.
#include <benchmark/benchmark.h>

#include <string>

#include "backend/inventory/inventory_reader.h"
#include "inventory_document.h"
#include "model/model.h"

namespace {

// 64 disks of four partitions each, as the other benchmarks build their documents.
std::string inventory_document(int disks) { return qm::bench::inventory_document(disks, 4); }

void BM_ReadInventory64Disks(benchmark::State& state) {
    const std::string document = inventory_document(64);
    for (auto _ : state) {
        qm::Result<qm::Inventory> inventory = qm::read_inventory(document);
        if (!inventory.ok() || inventory->disks.size() != 64) {
            state.SkipWithError("the document did not read as 64 disks");
            break;
        }
        benchmark::DoNotOptimize(inventory);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(document.size()));
    state.counters["document_bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_ReadInventory64Disks);

// What a page does per frame for every disk shown: segments, names and size texts.
void BM_ModelTextsPerFrame64Disks(benchmark::State& state) {
    const qm::Result<qm::Inventory> inventory = qm::read_inventory(inventory_document(64));
    if (!inventory.ok()) {
        state.SkipWithError(inventory.error().c_str());
        return;
    }
    for (auto _ : state) {
        std::size_t chars = 0;
        for (const qm::Disk& disk : inventory->disks) {
            chars += qm::style_label(disk).size() + qm::size_text(disk.size).size();
            for (const qm::MapSegment& segment : qm::disk_segments(disk)) {
                chars += qm::size_text(segment.size).size();
                if (segment.partition) chars += qm::display_name(*segment.partition).size();
            }
        }
        benchmark::DoNotOptimize(chars);
    }
}
BENCHMARK(BM_ModelTextsPerFrame64Disks);

}  // namespace
