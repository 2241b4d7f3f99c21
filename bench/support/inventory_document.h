#pragma once
// An inventory document as the inventory script prints it (compressed JSON, CR LF around it):
// disk 0 the Windows disk, then GPT disks split into equal NTFS partitions. Partitions are listed
// disk by disk in reverse, as Windows may give them, so a reader has to join and sort.
#include <string>

namespace qm::bench {

inline std::string disk_json(int n) {
    const std::string number = std::to_string(n);
    return R"({"Number":)" + number + R"(,"FriendlyName":"Bench disk )" + number +
           R"(","Model":"Bench disk )" + number + R"(","Serial":"SN)" + number +
           R"(","Size":2000398934016,"Allocated":2000396836864,"Style":"GPT","Bus":"SATA",)"
           R"("Health":"Healthy","Status":"Online","IsBoot":)" + (n == 0 ? "true" : "false") +
           R"(,"IsSystem":)" + (n == 0 ? "true" : "false") +
           R"(,"IsOffline":false,"IsReadOnly":false,"Sector":512,"Physical":4096,)"
           R"("Guid":"{00000000-0000-4000-8000-0000000)" + std::to_string(10000 + n) +
           R"(}","Signature":"","Location":"Integrated : Adapter 0 : Port )" + number +
           R"(","Largest":1048576})";
}

inline std::string partition_json(int disk, int number, unsigned long long offset,
                                  unsigned long long size, const char* gpt_type, const char* fs,
                                  const char* letter, bool windows) {
    const std::string id = "{8d6f2b1e-" + std::to_string(1000 + disk % 9000) + "-4000-8000-" +
                           std::to_string(100000000000ULL + static_cast<unsigned>(number)) + "}";
    return R"({"Disk":)" + std::to_string(disk) + R"(,"Number":)" + std::to_string(number) +
           R"(,"Offset":)" + std::to_string(offset) + R"(,"Size":)" + std::to_string(size) +
           R"(,"Type":"Basic","GptType":")" + gpt_type + R"(","MbrType":0,"Letter":")" + letter +
           R"(","IsActive":false,"IsBoot":)" + (windows ? "true" : "false") +
           R"(,"IsSystem":false,"IsHidden":false,"NoDefault":false,"ReadOnly":false,)"
           R"("Paths":["\\\\?\\Volume)" + id + R"(\\"],"Guid":")" + id + R"(","Fs":")" + fs +
           R"(","Label":"Data )" + std::to_string(disk) + "-" + std::to_string(number) +
           R"(","Free":123456789,"VolSize":)" + std::to_string(size) +
           R"(,"VolHealth":"Healthy","HasWindows":)" + (windows ? "true" : "false") + "}";
}

inline std::string inventory_document(int disks, int partitions_per_disk) {
    constexpr unsigned long long MIB = 1048576;
    std::string doc = "\r\n{\"Disks\":[";
    for (int d = 0; d < disks; ++d) {
        if (d) doc += ',';
        doc += disk_json(d);
    }
    doc += "],\"Partitions\":[";
    bool first = true;
    const auto add = [&](const std::string& json) {
        if (!first) doc += ',';
        first = false;
        doc += json;
    };
    for (int d = disks - 1; d >= 1; --d) {
        const unsigned long long each = 2000000000000ULL / MIB / partitions_per_disk * MIB;
        for (int i = partitions_per_disk - 1; i >= 0; --i) {
            add(partition_json(d, i + 1, MIB + each * i, each,
                               "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}", "NTFS", "", false));
        }
    }
    add(partition_json(0, 3, 277 * MIB, 500000 * MIB, "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}",
                       "NTFS", "C", true));
    add(partition_json(0, 2, 261 * MIB, 16 * MIB, "{e3c9e316-0b5c-4db8-817d-f92df00215ae}", "",
                       "", false));
    add(partition_json(0, 1, MIB, 260 * MIB, "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}", "FAT32",
                       "", false));
    doc += "],\"Admin\":true,\"SystemDrive\":\"C:\"}\r\n";
    return doc;
}

}  // namespace qm::bench
