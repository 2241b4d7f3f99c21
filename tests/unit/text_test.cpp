#include <gtest/gtest.h>

#include "common/powershell_text.h"
#include "common/text.h"

namespace qm {
namespace {

TEST(DecodeUtf8Lossy, ReplacesEachIllFormedSubpartOnce) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string R = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"Donn\xC3\xA9" "es", "Donn\xC3\xA9" "es"},
        {"Donn\xE9" "es", "Donn" + R + "es"},          // Latin-1 byte in the middle
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},      // emoji stays whole
        {"\xF0\x9F\x98", R},                            // truncated at the end: one replacement
        {"\xE2\x82" "x", R + "x"},                      // truncated in the middle
        {"\xC0\xAF", R + R},                            // overlong form
        {"\xED\xA0\x80", R + R + R},                    // surrogate code point
        {"\x80\x80", R + R},                            // stray continuation bytes
        {"\xF4\x90\x80\x80", R + R + R + R},            // above U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_utf8_lossy(c.in), c.out);
}

TEST(Utf16, RoundTripsAllPlanes) {
    const std::string text = "A\xC3\xA9\xE2\x80\x99\xF0\x9F\x98\x80";
    const std::u16string u = utf8_to_utf16(text);
    EXPECT_EQ(u, (std::u16string{u'A', u'\u00E9', u'\u2019', 0xD83D, 0xDE00}));
    EXPECT_EQ(utf16_to_utf8(u), text);
    EXPECT_EQ(utf16_to_utf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
}

TEST(Base64, StandardAlphabetWithPadding) {
    EXPECT_EQ(base64_encode(""), "");
    EXPECT_EQ(base64_encode("f"), "Zg==");
    EXPECT_EQ(base64_encode("fo"), "Zm8=");
    EXPECT_EQ(base64_encode("foo"), "Zm9v");
    EXPECT_EQ(base64_encode("\xFB\xFF\xBF"), "+/+/");
}

TEST(EncodeCommand, IsUtf16LittleEndianInBase64) {
    // "Get-Disk" as UTF-16LE.
    EXPECT_EQ(encode_command("Get-Disk"), "RwBlAHQALQBEAGkAcwBrAA==");
    EXPECT_EQ(encode_command(""), "");
}

TEST(QuoteForPowerShell, DoublesEverySingleQuoteCharacter) {
    EXPECT_EQ(quote_for_powershell("O'Hara"), "'O''Hara'");
    EXPECT_EQ(quote_for_powershell(""), "''");
    EXPECT_EQ(quote_for_powershell("Bob\xE2\x80\x99s disk"), "'Bob\xE2\x80\x99\xE2\x80\x99s disk'");
    EXPECT_EQ(quote_for_powershell("\xE2\x80\x98\xE2\x80\x9A\xE2\x80\x9B"),
              "'\xE2\x80\x98\xE2\x80\x98\xE2\x80\x9A\xE2\x80\x9A\xE2\x80\x9B\xE2\x80\x9B'");
    // Double quotes (U+201C) and other characters stay as they are.
    EXPECT_EQ(quote_for_powershell("\xE2\x80\x9C$(x)`\""), "'\xE2\x80\x9C$(x)`\"'");
    EXPECT_EQ(powershell_bool(true), "$true");
    EXPECT_EQ(powershell_bool(false), "$false");
}

TEST(IndefiniteArticle, ByTheSoundTheWordStartsWith) {
    struct Case {
        const char* word;
        const char* article;
    };
    const Case cases[] = {
        {"exFAT", "An"},       {"EFI system", "An"}, {"NTFS", "An"},   {"MBR", "An"},
        {"FAT32", "A"},        {"FAT", "A"},         {"ReFS", "A"},    {"RAW", "A"},
        {"Basic data", "A"},   {"Recovery", "A"},    {"primary", "A"}, {"Microsoft reserved", "A"},
        {"GPT", "A"},          {"", "A"},
    };
    for (const Case& c : cases) EXPECT_EQ(indefinite_article(c.word), c.article) << c.word;
}

TEST(Trim, RemovesWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim("  a b \r\n"), "a b");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_TRUE(ascii_iequals("/UNINSTALL", "/uninstall"));
    EXPECT_FALSE(ascii_iequals("/S", "/Silent"));
}

}  // namespace
}  // namespace qm
