// Reading the inventory of a machine with 64 disks (four partitions each), as the UI does after
// every operation; and the per-frame model functions over the result.
#include <benchmark/benchmark.h>

#include <string>

#include "backend/inventory/inventory_reader.h"
#include "model/model.h"

namespace {

std::string disk_json(int n) {
    const std::string number = std::to_string(n);
    return R"({"Number":)" + number + R"(,"FriendlyName":"Disk model )" + number +
           R"(","Model":"Disk model )" + number + R"(","Serial":"SN-)" + number +
           R"(","Size":2000398934016,"Allocated":2000396836864,"Style":"GPT","Bus":"SATA",)"
           R"("Health":"Healthy","Status":"Online","IsBoot":false,"IsSystem":false,)"
           R"("IsOffline":false,"IsReadOnly":false,"Sector":512,"Physical":4096,)"
           R"("Guid":"{00000000-0000-4000-8000-0000000000)" + std::to_string(10 + n % 90) +
           R"(}","Signature":"","Location":"Integrated : Bus 0 : Device )" + number +
           R"(","Largest":1048576})";
}

std::string partition_json(int disk, int number, unsigned long long offset,
                           unsigned long long size, const char* gpt_type, const char* fs) {
    return R"({"Disk":)" + std::to_string(disk) + R"(,"Number":)" + std::to_string(number) +
           R"(,"Offset":)" + std::to_string(offset) + R"(,"Size":)" + std::to_string(size) +
           R"(,"Type":"Basic","GptType":")" + gpt_type +
           R"(","MbrType":0,"Letter":"\u0000","IsActive":false,"IsBoot":false,"IsSystem":false,)"
           R"("IsHidden":false,"NoDefault":false,"ReadOnly":false,)"
           R"("Paths":["\\\\?\\Volume{8d6f2b1e-0000-0000-0000-100000000000}\\"],)"
           R"("Guid":"{8d6f2b1e-0000-0000-0000-100000000000}","Fs":")" + fs +
           R"(","Label":"Volume","Free":123456789,"VolSize":)" + std::to_string(size) +
           R"(,"VolHealth":"Healthy","HasWindows":false})";
}

std::string inventory_document(int disks) {
    constexpr unsigned long long MIB = 1048576;
    std::string doc = "\r\n{\"Disks\":[";
    for (int d = 0; d < disks; ++d) {
        if (d) doc += ',';
        doc += disk_json(d);
    }
    doc += "],\"Partitions\":[";
    bool first = true;
    // Partitions listed disk by disk in reverse, so the reader has to join and sort them.
    for (int d = disks - 1; d >= 0; --d) {
        const struct {
            unsigned long long offset, size;
            const char* type;
            const char* fs;
        } parts[] = {
            {1 * MIB, 260 * MIB, "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}", "FAT32"},
            {261 * MIB, 16 * MIB, "{e3c9e316-0b5c-4db8-817d-f92df00215ae}", ""},
            {277 * MIB, 1800000 * MIB, "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}", "NTFS"},
            {1800277 * MIB, 1024 * MIB, "{de94bba4-06d1-4d40-a16a-bfd50179d6ac}", "NTFS"},
        };
        for (int i = 3; i >= 0; --i) {
            if (!first) doc += ',';
            first = false;
            doc += partition_json(d, i + 1, parts[i].offset, parts[i].size, parts[i].type,
                                  parts[i].fs);
        }
    }
    doc += "],\"Admin\":true,\"SystemDrive\":\"C:\"}\r\n";
    return doc;
}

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
