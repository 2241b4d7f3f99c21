#pragma once
// The disks as the command line names and shows them: a disk found by number or by id, and the
// listing as a table or as JSON. Pure functions of the listing.
#include <string>
#include <variant>

#include "cli/cli_command_line.h"
#include "model/disk.h"

namespace qm {

// The id a script names a disk by: the unique id Windows keeps for the device across numbers
// and restarts, else the GPT disk GUID; empty when Windows gives neither.
std::string disk_id(const Disk& disk);

// The disk a command names, or why none: not listed, or an id that several disks share.
// `role` is how the refusal says which disk: "source", "target", "".
std::variant<const Disk*, std::string> find_named_disk(const Inventory& inventory,
                                                       const DiskRef& ref, std::string_view role);

// "list": one line per disk and one indented line per partition, ending with a line feed.
std::string disk_table_text(const Inventory& inventory);
// "list --json": one document, with every disk's id and each partition's identity.
std::string disk_list_json(const Inventory& inventory);

}  // namespace qm
