#include "dialog_scenes.h"

#include "common/text.h"

namespace qm {
namespace {

constexpr std::uint64_t MIB = 1048576;

// The answering end of the staged size query: kept alive so the waiting scene keeps waiting.
Sender<Result<SupportedSize>>& size_answer() {
    static Sender<Result<SupportedSize>> sender;
    return sender;
}

ResizePartitionDialog staged_resize(const Disk& disk, const Partition& p) {
    auto [sender, receiver] = make_channel<Result<SupportedSize>>();
    size_answer() = std::move(sender);
    return open_resize_partition(disk, p, std::move(receiver));
}

}  // namespace

bool is_dialog_scene(const std::string& scene) { return starts_with(scene, "dialog-"); }

std::optional<DialogRecord> staged_dialog(const std::string& scene, const Inventory& inv) {
    const Disk* system = find_disk(inv, 0);
    const Disk* data = find_disk(inv, 1);
    const Disk* stick = find_disk(inv, 2);
    const Disk* empty = find_disk(inv, 3);
    if (!system || !data || !stick || !empty || system->partitions.size() < 3 ||
        data->partitions.size() < 2 || stick->partitions.empty()) {
        return std::nullopt;
    }
    const Partition& windows = system->partitions[2];
    const Partition& d_data = data->partitions[1];
    const Partition& usb = stick->partitions[0];

    if (scene == "dialog-disk-info") return open_disk_info(*system);
    if (scene == "dialog-partition-info") return open_partition_info(*system, windows);
    if (scene == "dialog-erase") return open_erase_disk(*empty);
    if (scene == "dialog-create") {
        CreatePartitionDialog d = open_create_partition(inv, *empty, MIB, empty->size - 2 * MIB);
        d.type_index = 1;  // EFI system with NTFS: the FAT32 callout shows
        return d;
    }
    if (scene == "dialog-create-mbr") {
        CreatePartitionDialog d = open_create_partition(inv, *stick, MIB, 4096 * MIB);
        d.use_all = false;
        d.size_mb = 1500;
        d.format = false;
        return d;
    }
    if (scene == "dialog-format") return open_format_partition(inv, usb);
    if (scene == "dialog-resize-waiting") return staged_resize(*data, d_data);
    if (scene == "dialog-resize") {
        ResizePartitionDialog d = staged_resize(*data, d_data);
        size_answer().send(SupportedSize{300ULL * 1024 * MIB + 12345, d_data.size});
        d.new_size_mb = d.current_size_mb - 102400;
        return d;
    }
    if (scene == "dialog-resize-error") {
        ResizePartitionDialog d = staged_resize(*stick, usb);
        size_answer().send(fail("The volume cannot be shrunk because the file system does not support it."));
        return d;
    }
    if (scene == "dialog-resize-fixed") {
        // What Windows answers for a FAT volume: its own size, as smallest and largest.
        ResizePartitionDialog d = staged_resize(*stick, usb);
        d.file_system = "exFAT";
        size_answer().send(SupportedSize{usb.size, usb.size});
        return d;
    }
    if (scene == "dialog-label") {
        LabelLetterDialog d = open_label_letter(inv, d_data);
        d.access_paths.push_back("C:\\Mounts\\Photos\\");
        d.label = "Photos and documents";
        return d;
    }
    if (scene == "dialog-advanced") {
        AdvancedOptionsDialog d = open_advanced_options(*data, d_data);
        d.read_only = true;
        return d;
    }
    if (scene == "dialog-advanced-unchanged") return open_advanced_options(*stick, usb);
    if (scene == "dialog-repair") {
        ScanRepairDialog d = open_scan_repair('D');
        d.mode = 2;
        return d;
    }
    return std::nullopt;
}

}  // namespace qm
