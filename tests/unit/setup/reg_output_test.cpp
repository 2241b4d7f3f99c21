#include <gtest/gtest.h>

#include "setup_tools.h"

namespace qm::setup {
namespace {

struct RegOutputCase {
    const char* name;
    std::string output;
    std::optional<std::string> location;
};

class RegQueryOutput : public testing::TestWithParam<RegOutputCase> {};

TEST_P(RegQueryOutput, GivesTheInstallLocation) {
    EXPECT_EQ(install_location_from_reg_output(GetParam().output), GetParam().location);
}

const std::string KEY = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillmoor";

INSTANTIATE_TEST_SUITE_P(
    Setup, RegQueryOutput,
    testing::Values(
        RegOutputCase{"WindowsLayout", "\r\n" + KEY + "\r\n    InstallLocation    REG_SZ    C:\\My Apps\\Quill\r\n\r\n",
                      "C:\\My Apps\\Quill"},
        RegOutputCase{"LineFeedsOnly", KEY + "\n    InstallLocation    REG_SZ    D:\\Q\n", "D:\\Q"},
        RegOutputCase{"NoFinalLineBreak", "    InstallLocation    REG_SZ    D:\\Q", "D:\\Q"},
        RegOutputCase{"EmptyValueIsAnEmptyPath", KEY + "\r\n    InstallLocation    REG_SZ    \r\n", ""},
        RegOutputCase{"MissingKeyPrintsNothing", "", std::nullopt},
        RegOutputCase{"OtherTypesDoNotCount", "    InstallLocation    REG_EXPAND_SZ    %X%\r\n", std::nullopt},
        RegOutputCase{"FirstLineWithRegSzWins",
                      "    A    REG_SZ    first\r\n    InstallLocation    REG_SZ    second\r\n", "first"},
        // Everything after the first REG_SZ, even when the folder's own name holds it.
        RegOutputCase{"OnlyTheFirstRegSzSplits", "    InstallLocation    REG_SZ    C:\\REG_SZ dir \r\n",
                      "C:\\REG_SZ dir"},
        RegOutputCase{"InvalidUtf8IsReplaced", "    InstallLocation    REG_SZ    C:\\D\xE9mo\r\n",
                      "C:\\D\xEF\xBF\xBDmo"}),
    [](const testing::TestParamInfo<RegOutputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::setup
