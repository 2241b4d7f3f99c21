#include "ui/face_picker.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "font_bytes.h"

namespace qm {
namespace {

// Faces as a machine may offer them. The fallback face is like Droid Sans Fallback: ideographs
// and kana but no Hangul, and offered first for every script when GDI picks by character set.
const std::map<std::string, std::vector<std::uint16_t>> FACES = {
    {"fallback", {0x5730, 0x672C, 0x76D8, 0x78C1, 0x30AB, 0x30EB, 0x30ED, 0x30FC}},
    {"korean", {0x672C, 0xB85C, 0xCEEC}},  // Hangul, and the ideographs written in Korean too
    {"japanese", {0x672C, 0x30AB, 0x30EB, 0x30ED, 0x30FC}},
    {"latin", {'A', 'B'}},
};

// 本地磁盘 ローカル 로컬
const std::vector<ImWchar> LABELS = {0x5730, 0x672C, 0x76D8, 0x78C1, 0x30AB, 0x30ED,
                                     0x30EB, 0x30FC, 0xB85C, 0xCEEC};

GlyphSet set_of(const std::vector<ImWchar>& characters) {
    GlyphSet set;
    for (ImWchar c : characters) set.add(c);
    return set;
}

// Offers the named faces in order, as a system does, each by its character map.
std::map<std::string, std::vector<ImWchar>> pick(const std::vector<std::string>& offered,
                                                 const std::vector<ImWchar>& wanted,
                                                 std::vector<ImWchar>* missing = nullptr) {
    static std::vector<char> no_bytes;
    FacePicker picker(set_of(wanted));
    for (const std::string& name : offered) {
        const std::string cmap = test::cmap_of(FACES.at(name));
        picker.keep({&no_bytes, 0, name}, picker.drawn_by(cmap));
    }
    if (missing != nullptr) *missing = picker.missing().characters();
    std::map<std::string, std::vector<ImWchar>> chosen;
    for (const ScriptFace& f : std::move(picker).faces()) {
        EXPECT_EQ(chosen.count(f.face.name), 0u) << f.face.name << " kept twice";
        chosen[f.face.name] = f.characters.characters();
    }
    return chosen;
}

TEST(FacePicker, EachCharacterComesFromTheFirstFaceOfferedThatHasIt) {
    struct Case {
        const char* name;
        std::vector<std::string> offered;
        std::map<std::string, std::vector<ImWchar>> expected;
    };
    const Case cases[] = {
        {"a fallback face without Hangul leaves it to a face after it",
         {"fallback", "fallback", "korean"},
         {{"fallback", {0x30AB, 0x30EB, 0x30ED, 0x30FC, 0x5730, 0x672C, 0x76D8, 0x78C1}},
          {"korean", {0xB85C, 0xCEEC}}}},
        {"the first face with a character keeps it",
         {"korean", "fallback"},
         {{"korean", {0x672C, 0xB85C, 0xCEEC}},
          {"fallback", {0x30AB, 0x30EB, 0x30ED, 0x30FC, 0x5730, 0x76D8, 0x78C1}}}},
        {"a face adding nothing is not kept",
         {"japanese", "latin", "korean", "japanese", "fallback"},
         {{"japanese", {0x30AB, 0x30EB, 0x30ED, 0x30FC, 0x672C}},
          {"korean", {0xB85C, 0xCEEC}},
          {"fallback", {0x5730, 0x76D8, 0x78C1}}}},
        {"faces offered once all is found are not kept", {"fallback", "korean", "japanese"},
         {{"fallback", {0x30AB, 0x30EB, 0x30ED, 0x30FC, 0x5730, 0x672C, 0x76D8, 0x78C1}},
          {"korean", {0xB85C, 0xCEEC}}}},
    };
    for (const Case& c : cases) {
        std::vector<ImWchar> missing;
        EXPECT_EQ(pick(c.offered, LABELS, &missing), c.expected) << c.name;
        EXPECT_TRUE(missing.empty()) << c.name;
    }
}

TEST(FacePicker, ACharacterNoFaceHasStaysMissing) {
    std::vector<ImWchar> missing;
    const auto chosen = pick({"fallback", "japanese", "latin"}, LABELS, &missing);
    EXPECT_EQ(missing, (std::vector<ImWchar>{0xB85C, 0xCEEC}));
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(pick({"latin", "korean"}, {}).empty()) << "nothing wanted, no face kept";
}

TEST(FacePicker, KeepsAFaceOnlyForCharactersStillMissing) {
    static std::vector<char> no_bytes;
    FacePicker picker(set_of({0x672C, 0xB85C}));
    picker.keep({&no_bytes, 0, "korean"}, set_of({0xB85C}));
    // Told more than is missing (a character already kept, one never wanted): only the rest.
    picker.keep({&no_bytes, 0, "broad"}, set_of({0x672C, 0xB85C, 'A'}));
    picker.keep({&no_bytes, 0, "late"}, set_of({0x672C}));
    const std::vector<ScriptFace> faces = std::move(picker).faces();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].characters.characters(), std::vector<ImWchar>{0xB85C});
    EXPECT_EQ(faces[1].face.name, "broad");
    EXPECT_EQ(faces[1].characters.characters(), std::vector<ImWchar>{0x672C});
}

}  // namespace
}  // namespace qm
