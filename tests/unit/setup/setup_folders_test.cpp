#include <gtest/gtest.h>

#include "platform/system.h"
#include "setup_folders.h"

namespace qm::setup {
namespace {

// Paths in these cases use the platform's own separator, as the running setup sees them.
std::string p(std::string path) {
    for (char& c : path)
        if (c == '/') c = path_separator();
    return path;
}

TEST(DefaultInstallFolder, IsProgramsUnderLocalAppData) {
    EXPECT_EQ(default_install_folder_from(p("/Users/ann/AppData/Local")),
              p("/Users/ann/AppData/Local/Programs/Quillmoor"));
    EXPECT_EQ(default_install_folder_from(p("/Local/")), p("/Local/Programs/Quillmoor"));
}

TEST(DefaultInstallFolder, FallsBackToThePublicProfileWithoutLocalAppData) {
    EXPECT_EQ(default_install_folder_from(std::nullopt),
              std::string("C:\\Users\\Public") + path_separator() + "Programs" + path_separator() + "Quillmoor");
}

struct FolderCase {
    const char* name;
    std::optional<std::string> folder_argument;
    std::optional<std::string> executable;
    std::optional<std::string> existing;
    std::string install_folder;
    std::string uninstall_folder;
    bool location_unreadable = false;
};

class Folders : public testing::TestWithParam<FolderCase> {};

TEST_P(Folders, AreWorkedOutFromTheFacts) {
    const FolderCase& c = GetParam();
    SetupOptions options;
    options.folder_argument = c.folder_argument ? std::optional(p(*c.folder_argument)) : std::nullopt;
    FolderFacts facts;
    facts.executable_path = c.executable ? std::optional(p(*c.executable)) : std::nullopt;
    facts.existing_install = c.existing ? std::optional(p(*c.existing)) : std::nullopt;
    facts.default_folder = p("/default");
    if (c.location_unreadable) facts.location_error = "unreadable";
    const SetupFolders f = work_out_folders(options, facts);
    EXPECT_EQ(f.location_error, facts.location_error);
    EXPECT_EQ(f.install_folder, p(c.install_folder));
    EXPECT_EQ(f.uninstall_folder, p(c.uninstall_folder));
    EXPECT_EQ(f.existing_install, facts.existing_install);
}

const std::optional<std::string> NONE;

INSTANTIATE_TEST_SUITE_P(
    Setup, Folders,
    testing::Values(
        FolderCase{"NothingKnown", NONE, "/dl/Quillmoor-Setup-1.01.exe", NONE, "/default", "/default"},
        FolderCase{"ExistingInstallIsProposed", NONE, "/dl/setup.exe", "/apps/Q", "/apps/Q", "/apps/Q"},
        FolderCase{"FolderArgumentBeatsExistingInstall", "/chosen", "/dl/setup.exe", "/apps/Q", "/chosen",
                   "/apps/Q"},
        FolderCase{"EmptyExistingInstallIsStillOne", NONE, "/dl/setup.exe", "", "", ""},
        // The installed uninstaller removes its own folder, whatever the registry says.
        FolderCase{"UninstallerRemovesItsOwnFolder", NONE, "/apps/Own/uninstall.exe", "/apps/Q", "/apps/Q",
                   "/apps/Own"},
        FolderCase{"UninstallerNameIgnoresCase", NONE, "/apps/Own/UNINSTALL.EXE", NONE, "/default", "/apps/Own"},
        FolderCase{"UninstallerWithoutAParentGivesAnEmptyFolder", NONE, "uninstall.exe", "/apps/Q", "/apps/Q", ""},
        FolderCase{"SimilarNameIsNotTheUninstaller", NONE, "/apps/Own/uninstall.exe.bak", NONE, "/default",
                   "/default"},
        FolderCase{"UnknownExecutablePath", NONE, NONE, "/apps/Q", "/apps/Q", "/apps/Q"},
        // An entry whose folder could not be read: the install proposes the default and a
        // removal has no folder to go by, unless the uninstaller runs from its own.
        FolderCase{"UnreadableLocation", NONE, "/dl/setup.exe", NONE, "/default", "", true},
        FolderCase{"UnreadableLocationOwnFolder", NONE, "/apps/Own/uninstall.exe", NONE, "/default",
                   "/apps/Own", true}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::setup
