#pragma once
// A PC listed once, and the listings that follow it when Windows hands out numbers anew: two
// disks swap their numbers, a disk is plugged in before the others, a disk is pulled out, a
// partition is deleted (those after it are renumbered by offset), and a disk that reports
// nothing to tell it apart.
#include <algorithm>
#include <cstdint>
#include <string>

#include <vector>

#include "engine/partition_choices.h"
#include "model/choice.h"
#include "model/disk.h"

namespace qm::test::renumbered {

inline constexpr std::uint64_t MB = 1048576;
inline constexpr std::uint64_t GB = 1024 * MB;

inline Partition part(std::uint32_t disk, std::uint32_t number, std::uint64_t offset,
                      std::uint64_t size, std::string guid, std::string_view type,
                      std::optional<char> letter = std::nullopt, std::string label = "",
                      std::string fs = "") {
    Partition p;
    p.disk = disk;
    p.number = number;
    p.offset = offset;
    p.size = size;
    p.guid = std::move(guid);
    if (p.guid.empty()) {
        p.mbr_type = 0x0C;
    } else {
        p.gpt_type = std::string(type);
    }
    p.letter = letter;
    p.label = std::move(label);
    p.file_system = std::move(fs);
    p.volume_size = p.file_system.empty() ? 0 : size;
    return p;
}

inline Disk disk(std::uint32_t number, std::string name, std::uint64_t size, std::string serial,
                 std::string style) {
    Disk d;
    d.number = number;
    d.friendly_name = name;
    d.model = std::move(name);
    d.size = size;
    d.serial = serial;
    d.unique_id = serial.empty() ? "" : "\\\\?\\disk#" + serial;
    d.style = std::move(style);
    d.sector = 512;
    return d;
}

// Disk 0: the system disk. Disk 1: a GPT data disk (reserved, D: Data, E: holding a copied
// Windows). Disk 2: an MBR stick (F:, G: USB). Disk 3: a new disk.
inline Inventory pc() {
    Inventory inventory;
    inventory.admin = true;
    Disk system = disk(0, "NVMe System", 488378 * MB, "0026_B768_5D25_0F85.", "GPT");
    system.guid = "{7c0f4a2e-5b1d-4e8a-9c3f-2d6b8e1a4f70}";
    system.is_boot = system.is_system = true;
    system.partitions = {part(0, 1, MB, 260 * MB, "{0a}", GPT_TYPE_ESP, std::nullopt, "", "FAT32"),
                         part(0, 2, 261 * MB, 400 * GB, "{0b}", GPT_TYPE_BASIC, 'C', "Windows", "NTFS")};
    system.partitions[1].is_boot = true;
    system.partitions[1].has_windows = true;

    Disk data = disk(1, "WDC WD10EZEX", 953869 * MB, "WD-WCC6Y3KX9XUA", "GPT");
    data.guid = "{b3e8f1a2-4c6d-4e9f-8a1b-2c3d4e5f6a7b}";
    data.partitions = {part(1, 1, MB, 16 * MB, "{1a}", GPT_TYPE_MSR),
                       part(1, 2, 17 * MB, 500 * GB, "{1b}", GPT_TYPE_BASIC, 'D', "Data", "NTFS"),
                       part(1, 3, 17 * MB + 500 * GB, 200 * GB, "{1c}", GPT_TYPE_BASIC, 'E', "Copy",
                            "NTFS")};
    data.partitions[2].has_windows = true;

    Disk stick = disk(2, "SanDisk Ultra", 58675 * MB, "4C530001090515117085", "MBR");
    stick.signature = "2887514345";
    stick.partitions = {part(2, 1, MB, 8 * GB, "", "", 'F', "", "FAT32"),
                        part(2, 2, 8 * GB + MB, 15258 * MB, "", "", 'G', "USB", "FAT32")};

    Disk blank = disk(3, "ST2000DM008", 2000398934016, "ZFL4N7QK", "RAW");
    inventory.disks = {system, data, stick, blank};
    return inventory;
}

inline Disk& listed(Inventory& inventory, std::uint32_t number) {
    return *std::find_if(inventory.disks.begin(), inventory.disks.end(),
                         [number](const Disk& d) { return d.number == number; });
}

inline void renumber_disk(Disk& d, std::uint32_t number) {
    d.number = number;
    for (Partition& p : d.partitions) p.disk = number;
}

// Windows lists disks by number: keep the list sorted as it would be.
inline Inventory sorted(Inventory inventory) {
    std::sort(inventory.disks.begin(), inventory.disks.end(),
              [](const Disk& a, const Disk& b) { return a.number < b.number; });
    return inventory;
}

inline Inventory swapped(Inventory inventory, std::uint32_t a, std::uint32_t b) {
    Disk& first = listed(inventory, a);
    Disk& second = listed(inventory, b);
    renumber_disk(first, b);
    renumber_disk(second, a);
    return sorted(std::move(inventory));
}

// A stick plugged in takes number `at`; the disks from there on move up by one.
inline Inventory plugged_before(Inventory inventory, std::uint32_t at) {
    for (Disk& d : inventory.disks) {
        if (d.number >= at) renumber_disk(d, d.number + 1);
    }
    Disk stick = disk(at, "Kingston DataTraveler", 29568 * MB, "E0D55EA573F6", "MBR");
    stick.partitions = {part(at, 1, MB, 29566 * MB, "", "", 'H', "KINGSTON", "FAT32")};
    inventory.disks.push_back(stick);
    return sorted(std::move(inventory));
}

inline Inventory pulled_out(Inventory inventory, std::uint32_t number) {
    std::erase_if(inventory.disks, [number](const Disk& d) { return d.number == number; });
    return inventory;
}

// Partition `number` of the disk deleted: those after it take the numbers one lower.
inline Inventory partition_deleted(Inventory inventory, std::uint32_t disk_number,
                                   std::uint32_t number) {
    Disk& d = listed(inventory, disk_number);
    std::erase_if(d.partitions, [number](const Partition& p) { return p.number == number; });
    for (Partition& p : d.partitions) {
        if (p.number > number) --p.number;
    }
    return inventory;
}

// Windows reported nothing that tells the disk apart: no serial, unique id, port, GUID or
// signature.
inline Inventory without_identity(Inventory inventory, std::uint32_t number) {
    Disk& d = listed(inventory, number);
    d.serial.clear();
    d.unique_id.clear();
    d.location.clear();
    d.guid.clear();
    d.signature.clear();
    return inventory;
}

// The Activity lines of one listing, each once, as the window logs them.
inline std::vector<std::string> lines(const ChoiceNotes& notes) {
    std::vector<std::string> out;
    for (const ChoiceNote& note : distinct_notes(notes)) out.push_back(note.text);
    return out;
}

inline std::string number_or_dash(const std::optional<std::uint32_t>& n) {
    return n ? std::to_string(*n) : std::string("-");
}

inline constexpr const char* DOT = "  \xC2\xB7  ";
inline const std::string WDC = std::string("WDC WD10EZEX") + DOT + "931.5 GB" + DOT + "serial ending 9XUA";
inline const std::string SANDISK = std::string("SanDisk Ultra") + DOT + "57.3 GB";
inline const std::string SANDISK_SERIAL = SANDISK + DOT + "serial ending 7085";

}  // namespace qm::test::renumbered
