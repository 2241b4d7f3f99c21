#pragma once
// What a verb of the command line would start, decided as the window decides it: the same page
// state built from the options, the same rules that dim a disk or disable Start (their texts are
// the refusals), and the same builders for the title and the body. Pure: the listing and the
// plan file's text come in, nothing is run.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/cli_command_line.h"
#include "model/copy_record.h"
#include "model/disk.h"

namespace qm {

// A job to start.
struct CliJob {
    std::string title;
    std::string body;
};
// The command may not run; the text says why and what to do (exit code 3).
struct CliRefusal {
    std::string message;
};
// copy-disk --dry-run: what would be done, printed instead of doing it (exit code 0).
struct CliDryRun {
    std::string text;
};
using CliPrepared = std::variant<CliJob, CliRefusal, CliDryRun>;

// For copy-disk, update-copy, copy-partition, make-bootable and check-boot. `plan_text` is the
// content of the --plan file, `records` the records of finished copies, both read by the caller.
CliPrepared prepare_job(const CliCommand& command, const Inventory& inventory,
                        const std::optional<std::string>& plan_text = std::nullopt,
                        const std::vector<CopyRecord>& records = {});

// The refusal of a command that erases something on disk `target` without --erase naming that
// disk; `consequence` says what is erased, in lower case: "the copy erases everything on disk 3".
std::optional<std::string> erase_refusal(const std::optional<std::uint32_t>& erase,
                                         std::uint32_t target, const std::string& consequence);

// The verbs one by one, and what they share.
// copy-disk's and update-copy's two disks, found by number or id, and neither one that the
// Copy-a-disk page would dim.
struct CopyDisks {
    const Disk* source = nullptr;
    const Disk* target = nullptr;
};
std::variant<CopyDisks, CliRefusal> find_copy_disks(const CliCommand& command, const Inventory& inventory);
CliPrepared prepare_copy_disk(const CliCommand& command, const Inventory& inventory,
                              const std::optional<std::string>& plan_text);
CliPrepared prepare_update_copy(const CliCommand& command, const Inventory& inventory,
                                const std::vector<CopyRecord>& records);
// "Disk 3 holds no copy of disk 1 to update. Copy it first with copy-disk."
std::string no_copy_to_update_text(std::uint32_t source, std::uint32_t target);
CliPrepared prepare_copy_partition(const CliCommand& command, const Inventory& inventory);
CliPrepared prepare_make_bootable(const CliCommand& command, const Inventory& inventory);
CliPrepared prepare_check_boot(const CliCommand& command, const Inventory& inventory);

// The command line runs nothing else meanwhile and lists the disks just before it starts, so
// the reasons that wait for the window's own work never apply; the rights still do.
inline constexpr bool NO_OPERATION_RUNNING = false;
inline constexpr bool LISTING_FRESH = false;

CliRefusal refuse(std::string message);
std::string join_lines(const std::vector<std::string>& lines);
// "Disk 3: The disk is read only." A rule's text says what is wrong; the disk says with what.
std::string about_disk(const Disk& disk, const std::string& reason);

}  // namespace qm
