#include <gtest/gtest.h>

#include "backend/start_options.h"

namespace qm {
namespace {

using Args = std::vector<std::string>;

TEST(StartOptions, PageAndScreenshot) {
    EXPECT_EQ(parse_start_options({"--page", "manage"}).page, "manage");
    EXPECT_EQ(parse_start_options({"--page", "manage", "--page", "about"}).page, "manage");
    EXPECT_FALSE(parse_start_options({"--page"}).page.has_value());
    // The first "--page" decides; a later one is a value or ignored.
    EXPECT_EQ(parse_start_options({"--page", "about", "--page"}).page, "about");
    EXPECT_EQ(parse_start_options({"--page", "--page", "about"}).page, "--page");
    EXPECT_EQ(parse_start_options({"--screenshot", "out/shot.png"}).screenshot, "out/shot.png");
    EXPECT_EQ(parse_start_options({"--screenshot", "--page"}).screenshot, "--page");
    EXPECT_FALSE(parse_start_options({"--Page", "about", "-page", "x"}).page.has_value());
    const StartOptions none = parse_start_options({});
    EXPECT_FALSE(none.page || none.size || none.screenshot || none.source || none.target ||
                 none.help);
}

TEST(StartOptions, Help) {
    const struct {
        Args args;
        bool help;
    } cases[] = {
        {{"--help"}, true},
        {{"-h"}, true},
        {{"/?"}, true},
        {{"--page", "about", "--help"}, true},
        {{"--HELP"}, false},
        {{"help"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_start_options(c.args).help, c.help) << (c.args.empty() ? "" : c.args.back());
    }
}

TEST(StartOptions, CheckWindowsAnywhereAndExactlySpelt) {
    const struct {
        Args args;
        bool check;
    } cases[] = {
        {{"--check-windows"}, true},
        {{"--page", "about", "--check-windows"}, true},
        {{"--page", "--check-windows"}, true},
        {{"--check-Windows"}, false},
        {{"--check"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_start_options(c.args).check_windows, c.check)
            << (c.args.empty() ? "" : c.args.back());
    }
}

TEST(StartOptions, Size) {
    struct Case {
        std::string value;
        std::optional<std::pair<float, float>> size;
    };
    const std::vector<Case> cases = {
        {"800x600", std::pair{800.0f, 600.0f}},
        {"1240.5x820.25", std::pair{1240.5f, 820.25f}},
        {"+800x600", std::pair{800.0f, 600.0f}},
        {"1e3x7e2", std::pair{1000.0f, 700.0f}},
        {"800X600", {}},
        {"800", {}},
        {"800x", {}},
        {"x600", {}},
        {"800x600x2", {}},  // split at the first x: "600x2" is not a number
        {" 800x600", {}},
        {"800 x 600", {}},
        {"abcx600", {}},
        {"0x600", {}},  // not a usable window size
        {"-800x600", {}},
        {"infx600", {}},
        {"nanx600", {}},
        // Too large for the window's integer size: as if not given.
        {"1e30x1e30", {}},
        {"800x40000", {}},
        {"32767x600", std::pair{32767.0f, 600.0f}},
    };
    for (const Case& c : cases) {
        const std::optional<WindowSize> got = parse_start_options({"--size", c.value}).size;
        ASSERT_EQ(got.has_value(), c.size.has_value()) << c.value;
        if (got) {
            EXPECT_EQ(got->width, c.size->first) << c.value;
            EXPECT_EQ(got->height, c.size->second) << c.value;
        }
    }
    EXPECT_FALSE(parse_start_options({"--size"}).size.has_value());
}

TEST(StartOptions, SourceAndTarget) {
    struct Case {
        Args args;
        std::optional<std::uint32_t> source;
        std::optional<std::uint32_t> target;
    };
    const std::vector<Case> cases = {
        {{"--source", "1", "--target", "2"}, 1u, 2u},
        {{"--target", "2", "--source", "+1"}, 1u, 2u},
        {{"--source", "0004294967295", "--target", "0"}, 4294967295u, 0u},
        {{"--target", "2"}, {}, {}},                    // target needs a source
        {{"--source", "x", "--target", "2"}, {}, {}},   // ... that was read successfully
        {{"--source", "1", "--target", "two"}, 1u, {}},
        {{"--source", "1", "--target"}, 1u, {}},
        {{"--source", "4294967296"}, {}, {}},
        {{"--source", "-1"}, {}, {}},
        {{"--source", "+-1"}, {}, {}},
        {{"--source", "++1"}, {}, {}},
        {{"--source", "1.0"}, {}, {}},
        {{"--source", " 1"}, {}, {}},
        {{"--source", ""}, {}, {}},
        {{"--source", "+"}, {}, {}},
        {{"--source", "0x1"}, {}, {}},
        {{"--source"}, {}, {}},
    };
    for (const Case& c : cases) {
        const StartOptions options = parse_start_options(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(options.source, c.source) << shown;
        EXPECT_EQ(options.target, c.target) << shown;
    }
}

}  // namespace
}  // namespace qm
