#include <gtest/gtest.h>

#include "common/product.h"
#include "registration.h"

namespace qm::setup {
namespace {

TEST(EstimatedSize, IsUninstallerPlusImageInWholeKibibytes) {
    EXPECT_EQ(estimated_size_kib(5690000, 5678592), 11102u);  // 11102.8 rounds down
    EXPECT_EQ(estimated_size_kib(1024, 1024), 2u);
    EXPECT_EQ(estimated_size_kib(1023, 0), 0u);
}

TEST(EstimatedSize, IsTheImageAloneWhenTheUninstallerSizeIsUnknown) {
    EXPECT_EQ(estimated_size_kib(std::nullopt, 5678592), 5545u);
}

const std::string DEFINE_PREFIX =
    "$ErrorActionPreference = 'Stop'\n$w = New-Object -ComObject WScript.Shell\n";

TEST(ShortcutCommand, MakesBothShortcutsInTheirFolders) {
    EXPECT_EQ(shortcut_command_text("C:\\Apps\\Q\\Quillmoor.exe", "C:\\Apps\\Q", true, true),
              DEFINE_PREFIX +
                  "function mk($p) { $s = $w.CreateShortcut($p); $s.TargetPath = 'C:\\Apps\\Q\\Quillmoor.exe'; "
                  "$s.WorkingDirectory = 'C:\\Apps\\Q'; $s.IconLocation = 'C:\\Apps\\Q\\Quillmoor.exe,0'; "
                  "$s.Description = 'Copy, manage and boot your disks'; $s.Save() }\n"
                  "mk (Join-Path ([Environment]::GetFolderPath('Programs')) 'Quillmoor.lnk')\n"
                  "mk (Join-Path ([Environment]::GetFolderPath('Desktop')) 'Quillmoor.lnk')\n");
}

TEST(ShortcutCommand, OnlyTheDesktopShortcut) {
    const std::string text = shortcut_command_text("C:\\Q\\Quillmoor.exe", "C:\\Q", false, true);
    EXPECT_EQ(text.find("GetFolderPath('Programs')"), std::string::npos);
    EXPECT_NE(text.find("mk (Join-Path ([Environment]::GetFolderPath('Desktop')) 'Quillmoor.lnk')\n"),
              std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST(ShortcutCommand, QuotesInTheFolderAreDoubled) {
    // An apostrophe, and a typographic one that PowerShell also ends a literal with.
    const std::string folder = "C:\\Users\\O'Hara\\Bob\xE2\x80\x99s";
    const std::string text = shortcut_command_text(folder + "\\Quillmoor.exe", folder, true, false);
    EXPECT_NE(text.find("$s.TargetPath = 'C:\\Users\\O''Hara\\Bob\xE2\x80\x99\xE2\x80\x99s\\Quillmoor.exe';"),
              std::string::npos);
    EXPECT_NE(text.find("$s.WorkingDirectory = 'C:\\Users\\O''Hara\\Bob\xE2\x80\x99\xE2\x80\x99s';"),
              std::string::npos);
    EXPECT_NE(text.find("$s.IconLocation = 'C:\\Users\\O''Hara\\Bob\xE2\x80\x99\xE2\x80\x99s\\Quillmoor.exe,0';"),
              std::string::npos);
}

TEST(InstalledAppEntry, HasTheTenValuesInOrder) {
    const auto values = installed_app_values("D:\\My Apps\\Q", "D:\\My Apps\\Q\\Quillmoor.exe",
                                             "D:\\My Apps\\Q\\uninstall.exe", 11102);
    const std::vector<RegistryValue> expected = {
        {"DisplayName", "REG_SZ", "Quillmoor"},
        {"DisplayVersion", "REG_SZ", "1.01"},
        {"Publisher", "REG_SZ", "Quillmoor"},
        {"DisplayIcon", "REG_SZ", "D:\\My Apps\\Q\\Quillmoor.exe,0"},
        {"InstallLocation", "REG_SZ", "D:\\My Apps\\Q"},
        {"UninstallString", "REG_SZ", "\"D:\\My Apps\\Q\\uninstall.exe\" /uninstall"},
        {"QuietUninstallString", "REG_SZ", "\"D:\\My Apps\\Q\\uninstall.exe\" /uninstall /S"},
        {"NoModify", "REG_DWORD", "1"},
        {"NoRepair", "REG_DWORD", "1"},
        {"EstimatedSize", "REG_DWORD", "11102"},
    };
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i].name, expected[i].name);
        EXPECT_EQ(values[i].type, expected[i].type) << values[i].name;
        EXPECT_EQ(values[i].data, expected[i].data) << values[i].name;
    }
}

TEST(InstalledAppEntry, EachValueIsOneRegAddThatCreatesAndOverwrites) {
    EXPECT_EQ(reg_add_arguments({"UninstallString", "REG_SZ", "\"C:\\Q\\uninstall.exe\" /uninstall"}),
              (std::vector<std::string>{"add", UNINSTALL_KEY, "/v", "UninstallString", "/t", "REG_SZ", "/d",
                                        "\"C:\\Q\\uninstall.exe\" /uninstall", "/f"}));
}

}  // namespace
}  // namespace qm::setup
