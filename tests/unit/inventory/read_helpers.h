#pragma once
// Small documents for the reader tests: one disk or one partition whose member under test is
// given as raw JSON text, so that every kind of value can be tried.
#include <gtest/gtest.h>

#include <string>

#include "backend/inventory/inventory_reader.h"

namespace qm::test {

inline Inventory read_ok(const std::string& output) {
    Result<Inventory> result = read_inventory(output);
    EXPECT_TRUE(result.ok()) << result.error() << "\n" << output;
    return result.ok() ? *result : Inventory{};
}

// A document with one disk object whose member `key` holds `raw_value` (no member when the
// value is empty).
inline Disk disk_with(const std::string& key, const std::string& raw_value) {
    const std::string member = raw_value.empty() ? "" : "\"" + key + "\":" + raw_value;
    const Inventory inventory = read_ok("{\"Disks\":[{" + member + "}],\"Partitions\":[]}");
    EXPECT_EQ(inventory.disks.size(), 1u);
    return inventory.disks.empty() ? Disk{} : inventory.disks[0];
}

// A document with disk 0 and one partition of it whose member `key` holds `raw_value`.
inline Partition partition_with(const std::string& key, const std::string& raw_value) {
    const std::string member = raw_value.empty() ? "" : ",\"" + key + "\":" + raw_value;
    const Inventory inventory = read_ok("{\"Disks\":[{\"Number\":0}],\"Partitions\":[{\"Disk\":0" +
                                        member + "}]}");
    EXPECT_EQ(inventory.disks.size(), 1u);
    if (inventory.disks.empty()) return {};
    EXPECT_EQ(inventory.disks[0].partitions.size(), 1u);
    return inventory.disks[0].partitions.empty() ? Partition{} : inventory.disks[0].partitions[0];
}

}  // namespace qm::test
