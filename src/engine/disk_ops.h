#pragma once
// Operations on a whole disk, as values: erase, convert between GPT and MBR, eject. Each gives
// its title and its body, built without side effects.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/drive_letter.h"
#include "model/identity.h"

namespace qm {

// The partition styles a disk can be initialized with or converted to.
enum class DiskStyle { Gpt, Mbr };

// "GPT" or "MBR": written bare where a cmdlet parameter takes the style.
std::string_view disk_style_text(DiskStyle style);

struct EraseDiskRequest {
    std::uint32_t disk = 0;
    bool zero_fill = false;   // "Zero out the entire disk (takes much longer)"
    bool initialize = false;  // "Also initialize the disk as"
    DiskStyle style = DiskStyle::Gpt;
    DiskIdentity seen;        // the disk as the user chose it; checked before anything changes
};
std::string erase_disk_title(const EraseDiskRequest& request);
std::string erase_disk_script(const EraseDiskRequest& request);

// What a convert turns a disk into: MBR for a GPT disk (any letter case), GPT for anything else,
// including a disk that is not initialized. `current_style` is the style the disk model shows.
DiskStyle convert_target_style(std::string_view current_style);
std::string convert_disk_title(std::uint32_t disk, DiskStyle to);
// `seen`: the disk as the user chose it (see identity_guard.h); empty: not checked.
std::string convert_disk_script(std::uint32_t disk, DiskStyle to, const DiskIdentity& seen = {});

// `letters`: the drive letters of the disk's partitions, in the order of its partition list.
std::string eject_disk_title(std::uint32_t disk);
std::string eject_disk_script(std::uint32_t disk, const std::vector<DriveLetter>& letters,
                              const DiskIdentity& seen = {});

}  // namespace qm
