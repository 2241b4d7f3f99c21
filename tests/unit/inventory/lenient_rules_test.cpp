// How each kind of JSON value becomes a text, a number, a flag or a list.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "read_helpers.h"

namespace qm {
namespace {

using test::disk_with;
using test::partition_with;

constexpr std::uint64_t MAX = UINT64_MAX;

TEST(LenientText, EveryKindOfValue) {
    struct Case {
        std::string raw;
        std::string text;
    };
    const Case cases[] = {
        {R"("Samsung SSD")", "Samsung SSD"},
        {R"("  padded  ")", "  padded  "},                       // only NULs are stripped
        {R"("\u0000\u0000name\u0000")", "name"},
        {R"("a\u0000b")", std::string("a\0b", 3)},              // inner NUL stays
        {R"("\u0000")", ""},
        {R"("Donn\u00e9es")", "Donn\xC3\xA9" "es"},
        {R"("Bob\u0027s \u003cdisk\u003e \u0026 co")", "Bob's <disk> & co"},  // 5.1's escapes
        {"true", "true"},
        {"false", "false"},
        {"42", "42"},
        {"-7", "-7"},
        {"18446744073709551615", "18446744073709551615"},
        {"null", ""},
        {"[\"a\"]", ""},
        {"{\"a\":1}", ""},
        {"", ""},                                               // member missing
    };
    for (const Case& c : cases) EXPECT_EQ(disk_with("FriendlyName", c.raw).friendly_name, c.text) << c.raw;
}

TEST(LenientUnsigned, EveryKindOfValue) {
    struct Case {
        std::string raw;
        std::uint64_t value;
    };
    const Case cases[] = {
        {"512110190592", 512110190592},
        {"0", 0},
        {"-5", 0},
        {"1.9", 1},                          // truncated towards zero
        {"-1.9", 0},
        {"1e3", 1000},
        {"1e30", MAX},                       // saturates
        {"18446744073709551615", MAX},
        {"18446744073709551616", MAX},       // beyond 64 bits arrives as a float: saturates
        {R"("42")", 42},
        {R"(" 42 ")", 42},
        {R"("+42")", 42},
        {R"(" +42")", 42},
        {R"("-42")", 0},
        {R"("++42")", 0},
        {R"("+")", 0},
        {R"("")", 0},
        {R"("4x")", 0},
        {R"("4 2")", 0},
        {R"("0x10")", 0},
        {R"("1.5")", 0},
        {R"("18446744073709551615")", MAX},
        {R"("18446744073709551616")", 0},   // overflow in a string gives 0
        {"true", 0},
        {"null", 0},
        {"[5]", 0},
        {"{}", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(disk_with("Size", c.raw).size, c.value) << c.raw;
}

TEST(LenientUnsigned, ThirtyTwoBitFieldsKeepTheLowBits) {
    struct Case {
        std::string raw;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"3", 3},
        {R"("3")", 3},
        {"-1", 0},
        {"4294967295", 4294967295u},
        {"4294967296", 0},
        {"4294967299", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(disk_with("Number", c.raw).number, c.value) << c.raw;
        EXPECT_EQ(disk_with("Sector", c.raw).sector, c.value) << c.raw;
        EXPECT_EQ(partition_with("MbrType", c.raw).mbr_type, c.value) << c.raw;
    }
}

TEST(LenientFlag, EveryKindOfValue) {
    struct Case {
        std::string raw;
        bool value;
    };
    const Case cases[] = {
        {"true", true},       {"false", false},      {"1", true},          {"0", false},
        {"-1", true},         {"2.5", false},        {R"("true")", true},  {R"("TRUE")", true},
        {R"("tRuE")", true},  {R"("true ")", false}, {R"("1")", false},    {R"("yes")", false},
        {R"("false")", false}, {"null", false},      {"[true]", false},    {"{}", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(disk_with("IsBoot", c.raw).is_boot, c.value) << c.raw;
        EXPECT_EQ(partition_with("HasWindows", c.raw).has_windows, c.value) << c.raw;
    }
}

TEST(LenientList, PathsTakeOnlyStringsUnchanged) {
    struct Case {
        std::string raw;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {R"(["C:\\","\\\\?\\Volume{1}\\"])", {"C:\\", "\\\\?\\Volume{1}\\"}},
        {R"("C:\\")", {"C:\\"}},                             // a single value is a list of one
        {R"(["a",1,null,true,["b"],{"c":1},"d"])", {"a", "d"}},
        {R"([" x "])", {" x "}},
        {"[]", {}},
        {"null", {}},
        {"7", {}},                                          // one value that is not a string
        {"", {}},
        // Windows PowerShell 5.1's shape of an array with type data: the array it stands for.
        {R"({"value":["C:\\","D:\\"],"Count":2})", {"C:\\", "D:\\"}},
        {R"({"Count":1,"value":["E:\\"]})", {"E:\\"}},
        // Anything else with those names stays one value that is not a string.
        {R"({"value":["C:\\"],"Count":1,"x":0})", {}},
        {R"({"value":"C:\\","Count":1})", {}},
        {R"({"value":["C:\\"],"Count":"1"})", {}},
        {R"({"value":["C:\\"]})", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(partition_with("Paths", c.raw).access_paths, c.paths) << c.raw;
}

TEST(LenientList, DisksAsArraySingleObjectNullOrOtherValues) {
    struct Case {
        std::string disks;
        std::vector<std::uint32_t> numbers;
    };
    const Case cases[] = {
        {R"([{"Number":1}])", {1}},
        {R"({"Number":4})", {4}},                 // one object instead of an array
        {R"([])", {}},
        {"null", {}},
        {R"([5,"x",null,{"Number":2}])", {0, 0, 0, 2}},   // non-objects give default records
        {R"("x")", {0}},
        {R"({"value":[{"Number":3},{"Number":7}],"Count":2})", {3, 7}},   // 5.1's array shape
        {R"({"value":[],"Count":0})", {}},
    };
    for (const Case& c : cases) {
        const Inventory inventory = test::read_ok(R"({"Disks":)" + c.disks + "}");
        std::vector<std::uint32_t> numbers;
        for (const Disk& d : inventory.disks) numbers.push_back(d.number);
        EXPECT_EQ(numbers, c.numbers) << c.disks;
    }
    // A record made from a value that is not an object has every field at its default.
    const Inventory odd = test::read_ok(R"({"Disks":[true],"Partitions":[1]})");
    ASSERT_EQ(odd.disks.size(), 1u);
    EXPECT_EQ(odd.disks[0].friendly_name, "");
    EXPECT_EQ(odd.disks[0].size, 0u);
    EXPECT_FALSE(odd.disks[0].is_boot);
    ASSERT_EQ(odd.disks[0].partitions.size(), 1u);  // disk 0 by default, so it joins disk 0
    EXPECT_EQ(odd.disks[0].partitions[0].number, 0u);
    EXPECT_FALSE(odd.disks[0].partitions[0].letter.has_value());
}

}  // namespace
}  // namespace qm
