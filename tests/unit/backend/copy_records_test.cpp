// The records of finished copies read from their folder: every good record of a ".json" file, and
// nothing from anything else the folder may hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "backend/copy_records.h"
#include "platform/system.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

std::string record(const std::string& serial) {
    return R"({"version": 1, "date": "2026-12-14T20:42:03Z", "complete": true,
  "source": {"serial": "SRC"}, "target": {"serial": ")" + serial + R"("},
  "pairs": [{"role": "data", "fs": "NTFS", "source": {"number": 3, "offset": 1048576},
             "target": {"number": 2, "offset": 1048576}}]})";
}

class CopyRecordsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qm-records-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Copies");
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "Copies" / name, std::ios::binary) << text;
    }
    std::vector<std::string> targets() {
        std::vector<std::string> serials;
        for (const CopyRecord& r : read_copy_records((dir_ / "Copies").string())) {
            serials.push_back(r.target.serial);
        }
        std::sort(serials.begin(), serials.end());
        return serials;
    }
    fs::path dir_;
};

TEST_F(CopyRecordsFolder, ReadsEveryGoodRecordAndPassesOverTheRest) {
    write("5f0c2a.json", record("A"));
    write("UPPER.JSON", "\xEF\xBB\xBF" + record("B"));
    write("notes.txt", record("not a .json"));
    write("broken.json", record("C").substr(0, 60));
    write("large.json", record("D") + std::string(COPY_RECORD_MAX_BYTES, ' '));
    fs::create_directories(dir_ / "Copies/folder.json");
    fs::create_directories(dir_ / "elsewhere");
    std::ofstream(dir_ / "elsewhere/other.json") << record("E");
    fs::create_symlink(dir_ / "elsewhere/other.json", dir_ / "Copies/link.json");
    EXPECT_EQ(targets(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(CopyRecordsFolder, AMissingFolderHoldsNoRecords) {
    EXPECT_TRUE(read_copy_records((dir_ / "none").string()).empty());
}

TEST(CopyRecordsFolderPath, UnderTheUsersLocalApplicationData) {
    const std::optional<std::string> saved = get_env("LOCALAPPDATA");
    set_env("LOCALAPPDATA", "/home/ada/AppData/Local");
    EXPECT_EQ(copy_records_folder(), "/home/ada/AppData/Local/Quillmoor/Copies");
    set_env("LOCALAPPDATA", std::nullopt);
    EXPECT_FALSE(copy_records_folder());
    set_env("LOCALAPPDATA", saved);
}

}  // namespace
}  // namespace qm
