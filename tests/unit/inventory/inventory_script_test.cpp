// The embedded script as the runner receives it.
#include <gtest/gtest.h>

#include "backend/inventory/inventory_script.h"

namespace qm {
namespace {

TEST(InventoryScript, LineFeedsOnlyAndUtf8OutputBeforeAnythingElse) {
    const std::string& script = inventory_script();
    ASSERT_GT(script.size(), 2u);
    EXPECT_EQ(script.front(), '\n');
    EXPECT_EQ(script.back(), '\n');
    EXPECT_EQ(script.find('\r'), std::string::npos);
    EXPECT_NE(script.substr(0, 3), "\xEF\xBB\xBF");
    // Windows PowerShell 5.1 writes redirected output in the OEM code page unless told otherwise;
    // the switch to UTF-8 must come before the first cmdlet runs.
    const std::size_t encoding = script.find("[Console]::OutputEncoding = ");
    ASSERT_NE(encoding, std::string::npos);
    EXPECT_LT(encoding, script.find("Get-Disk"));
    EXPECT_NE(script.find("ConvertTo-Json -Depth 5 -Compress"), std::string::npos);
}

}  // namespace
}  // namespace qm
