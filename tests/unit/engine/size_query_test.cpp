// The size query's command and the reading of its reply.
#include <gtest/gtest.h>

#include "engine/size_query.h"

namespace qm {
namespace {

TEST(SizeQuery, Command) {
    EXPECT_EQ(supported_size_command(1, 3),
              "$ErrorActionPreference='Stop'; try { $s = Get-PartitionSupportedSize -DiskNumber 1 "
              "-PartitionNumber 3; \"$($s.SizeMin) $($s.SizeMax)\" } catch { 'ERR ' + "
              "($_.Exception.Message -split '\\r?\\n')[0] }");
}

TEST(SizeQuery, Replies) {
    const std::string admin = "Windows did not report the possible sizes. Administrator rights are needed.";
    struct Case {
        const char* name;
        Result<std::string> reply;
        std::uint64_t min, max;
        std::string error;  // empty: success expected
    };
    const Case cases[] = {
        {"plain", std::string("1048576 536870912000\r\n"), 1048576, 536870912000, ""},
        {"plus signs and blanks", std::string("  +20971520\t+40960000 \n"), 20971520, 40960000, ""},
        {"min not a number", std::string("abc 4096\n"), 0, 4096, ""},
        {"too large for 64 bits", std::string("99999999999999999999 4096\n"), 0, 4096, ""},
        {"refused", std::string("ERR Access denied. \r\n"), 0, 0, "Access denied."},
        {"Storage error with its activity line",
         std::string("ERR Access to a CIM resource was not available to the client.\r\nActivity ID: "
                     "{0f3c2b1a-2d4e-4f60-8a7b-9c0d1e2f3a4b}\r\n"),
         0, 0, "Access to a CIM resource was not available to the client."},
        {"two zeros", std::string("0 0\n"), 0, 0, admin},
        {"one field", std::string("4096\n"), 0, 0, admin},
        {"empty", std::string(""), 0, 0, admin},
        {"max not a number", std::string("4096 -1\n"), 0, 0, admin},
        {"runner failed", Result<std::string>(fail("powershell.exe could not be started.")), 0, 0,
         "powershell.exe could not be started."},
    };
    for (const Case& c : cases) {
        const auto got = read_supported_size_reply(c.reply);
        if (c.error.empty()) {
            ASSERT_TRUE(got.ok()) << c.name << ": " << got.error();
            EXPECT_EQ(got->min_bytes, c.min) << c.name;
            EXPECT_EQ(got->max_bytes, c.max) << c.name;
        } else {
            ASSERT_FALSE(got.ok()) << c.name;
            EXPECT_EQ(got.error(), c.error) << c.name;
        }
    }
}

}  // namespace
}  // namespace qm
