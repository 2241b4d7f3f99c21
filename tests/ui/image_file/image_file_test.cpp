#include "ui/image_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

namespace fs = std::filesystem;

class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qm_image_file_" + std::string(::testing::UnitTest::GetInstance()
                                                   ->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // 3 x 2 pixels, each one different, alpha 255.
    static std::vector<std::uint8_t> pixels() {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < 6; ++i) {
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(40 * i), static_cast<std::uint8_t>(200 - 30 * i),
                                     static_cast<std::uint8_t>(7 + i), 255});
        }
        return rgba;
    }

    static std::string head(const std::string& file, std::size_t n) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return bytes.substr(0, n);
    }

    fs::path dir_;
};

TEST_F(ImageFileTest, ExtensionChoosesFormatWhateverItsCase) {
    struct Case {
        const char* name;
        const char* magic;
    };
    const Case cases[] = {
        {"a.png", "\x89PNG"}, {"b.PNG", "\x89PNG"}, {"c.apng", "\x89PNG"},
        {"d.ApNg", "\x89PNG"}, {"e.bmp", "BM"},      {"f.BMP", "BM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qm::write_image_file(path(c.name), 3, 2, pixels()));
        EXPECT_EQ(head(path(c.name), std::string(c.magic).size()), c.magic);
    }
}

TEST_F(ImageFileTest, PixelsSurviveTheRoundTrip) {
    for (const char* name : {"round.png", "round.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(qm::write_image_file(path(name), 3, 2, pixels()));
        int w = 0, h = 0, channels = 0;
        unsigned char* data = stbi_load(path(name).c_str(), &w, &h, &channels, 4);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        const std::vector<std::uint8_t> read(data, data + 3 * 2 * 4);
        stbi_image_free(data);
        EXPECT_EQ(read, pixels());
    }
}

TEST_F(ImageFileTest, UnknownExtensionWritesNothing) {
    for (const char* name : {"shot.jpg", "shot", "shot.png.txt", "folder.png/shot", "png"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "folder.png/shot") fs::create_directories(dir_ / "folder.png");
        EXPECT_FALSE(qm::write_image_file(path(name), 3, 2, pixels()));
        EXPECT_FALSE(fs::exists(path(name)));
    }
}

TEST_F(ImageFileTest, PixelCountMustMatchTheSize) {
    EXPECT_FALSE(qm::write_image_file(path("short.png"), 4, 2, pixels()));
    EXPECT_FALSE(qm::write_image_file(path("empty.png"), 0, 0, {}));
    EXPECT_FALSE(fs::exists(path("short.png")));
}

TEST_F(ImageFileTest, MissingFolderIsAFailure) {
    EXPECT_FALSE(qm::write_image_file(path("no/such/folder/x.png"), 3, 2, pixels()));
}

}  // namespace
