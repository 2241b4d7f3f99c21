// Windows: font bytes from GDI by family name. GDI applies the system's font substitutions and,
// under Wine, offers Wine's and the host's fonts, so a machine without Segoe UI still gets a
// proportional TrueType face instead of ImGui's small bitmap font.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "platform/win32/wide.h"
#include "ui/fonts_system.h"

namespace qm {
namespace {

// GetFontData's table name for a whole TrueType collection ("ttcf" as a little-endian DWORD).
constexpr DWORD COLLECTION_TABLE = 0x66637474;

std::uint32_t big_endian_32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Which face of a collection GDI selected: the one whose table directory is the selected font's.
int collection_index(const std::vector<char>& collection, const std::vector<char>& directory) {
    const auto* data = reinterpret_cast<const unsigned char*>(collection.data());
    if (collection.size() < 12 || std::memcmp(data, "ttcf", 4) != 0) return 0;
    const std::uint32_t count = big_endian_32(data + 8);
    for (std::uint32_t i = 0; i < count && 12 + 4 * (i + 1) <= collection.size(); ++i) {
        const std::uint32_t offset = big_endian_32(data + 12 + 4 * i);
        if (offset + directory.size() <= collection.size() &&
            std::memcmp(data + offset, directory.data(), directory.size()) == 0) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

struct Request {
    std::wstring family;  // empty: any family of the character set
    int weight = FW_NORMAL;
    BYTE charset = DEFAULT_CHARSET;
    bool exact = false;   // only that family, not what GDI would put in its place
    bool fixed = false;
    auto key() const { return std::tie(family, weight, charset, exact, fixed); }
    bool operator<(const Request& other) const { return key() < other.key(); }
};

struct Loaded {
    std::shared_ptr<const std::vector<char>> bytes;
    int index = 0;
    std::string name;
};

// Faces of one collection (Noto Sans CJK JP and HK, say) come with the same file: keep it once.
std::shared_ptr<const std::vector<char>> shared_file(std::vector<char> bytes) {
    static std::vector<std::shared_ptr<const std::vector<char>>> files;
    for (const auto& file : files) {
        if (*file == bytes) return file;
    }
    files.push_back(std::make_shared<const std::vector<char>>(std::move(bytes)));
    return files.back();
}

Loaded load(const Request& request) {
    Loaded out;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return out;
    LOGFONTW lf{};
    lf.lfHeight = -16;
    lf.lfWeight = request.weight;
    lf.lfCharSet = request.charset;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = static_cast<BYTE>(request.fixed ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH | FF_SWISS);
    wcsncpy(lf.lfFaceName, request.family.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&lf);
    if (font == nullptr) {
        DeleteDC(dc);
        return out;
    }
    HGDIOBJ previous = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    const bool matches = !request.exact || _wcsicmp(face, request.family.c_str()) == 0;
    if (matches) {
        DWORD table = COLLECTION_TABLE;
        DWORD size = GetFontData(dc, table, 0, nullptr, 0);
        if (size == GDI_ERROR || size == 0) {
            table = 0;
            size = GetFontData(dc, table, 0, nullptr, 0);
        }
        if (size != GDI_ERROR && size > 0) {
            std::vector<char> bytes(size);
            if (GetFontData(dc, table, 0, bytes.data(), size) == size) {
                if (table == COLLECTION_TABLE) {
                    // The selected face's own table directory, to find it in the collection.
                    unsigned char head[12] = {};
                    if (GetFontData(dc, 0, 0, head, sizeof head) == sizeof head) {
                        const std::size_t tables = (std::size_t(head[4]) << 8) | head[5];
                        std::vector<char> directory(12 + 16 * tables);
                        if (GetFontData(dc, 0, 0, directory.data(), static_cast<DWORD>(directory.size())) ==
                            directory.size()) {
                            out.index = collection_index(bytes, directory);
                        }
                    }
                }
                out.bytes = shared_file(std::move(bytes));
                out.name = narrow(face);
            }
        }
    }
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return out;
}

// Each request is made once; the bytes stay for the program's life.
const Loaded& cached(const Request& request) {
    static std::map<Request, Loaded> loaded;
    auto found = loaded.find(request);
    if (found == loaded.end()) found = loaded.emplace(request, load(request)).first;
    return found->second;
}

std::optional<SystemFontFace> first_of(std::initializer_list<Request> requests) {
    for (const Request& r : requests) {
        const Loaded& l = cached(r);
        if (l.bytes) return SystemFontFace{l.bytes.get(), l.index, l.name};
    }
    return std::nullopt;
}

void add_unique(std::vector<SystemFontFace>& faces, std::set<std::string>& names, const Request& r) {
    const Loaded& l = cached(r);
    if (l.bytes && names.insert(l.name).second) faces.push_back({l.bytes.get(), l.index, l.name});
}

int weight_of(FontFace face) { return face == FontFace::Bold ? FW_BOLD : FW_NORMAL; }

}  // namespace

std::optional<SystemFontFace> system_text_face(FontFace face) {
    if (face == FontFace::Mono) {
        if (auto mono = first_of({{L"Consolas", FW_NORMAL, DEFAULT_CHARSET, true, true},
                                  {L"Lucida Console", FW_NORMAL, DEFAULT_CHARSET, true, true},
                                  {L"Courier New", FW_NORMAL, DEFAULT_CHARSET, true, true}})) {
            return mono;
        }
        return system_text_face(FontFace::Regular);
    }
    const int w = weight_of(face);
    // Segoe UI itself, else what Windows (or Wine) substitutes for it, else any proportional face.
    return first_of({{L"Segoe UI", w, DEFAULT_CHARSET, true},
                     {L"Tahoma", w, DEFAULT_CHARSET, true},
                     {L"Segoe UI", w, ANSI_CHARSET, false},
                     {L"Arial", w, ANSI_CHARSET, false},
                     {L"", w, ANSI_CHARSET, false}});
}

std::vector<SystemFontFace> system_symbol_faces(FontFace) {
    std::vector<SystemFontFace> faces;
    std::set<std::string> names;
    add_unique(faces, names, {L"Segoe UI Symbol", FW_NORMAL, DEFAULT_CHARSET, true});
    return faces;
}

std::vector<SystemFontFace> system_script_faces(FontFace face) {
    const int w = weight_of(face);
    std::vector<SystemFontFace> faces;
    std::set<std::string> names;
    if (const auto text = system_text_face(face)) names.insert(text->name);
    // Windows' own fallbacks for the scripts, each only when installed.
    for (const wchar_t* family :
         {L"Microsoft YaHei", L"Microsoft YaHei UI", L"Meiryo", L"Meiryo UI", L"Yu Gothic",
          L"Yu Gothic UI", L"Malgun Gothic", L"Microsoft JhengHei", L"SimSun", L"MS Gothic",
          L"Gulim", L"Nirmala UI", L"Leelawadee UI", L"Ebrima", L"Segoe UI Historic", L"Gadugi",
          L"Microsoft Himalaya", L"Segoe UI Symbol", L"Arial Unicode MS"}) {
        add_unique(faces, names, {family, w, DEFAULT_CHARSET, true});
    }
    // Then whatever face GDI picks for each script's character set (Wine's and the host's fonts).
    for (BYTE charset : {GB2312_CHARSET, SHIFTJIS_CHARSET, HANGUL_CHARSET, CHINESEBIG5_CHARSET,
                         ARABIC_CHARSET, HEBREW_CHARSET, THAI_CHARSET}) {
        add_unique(faces, names, {L"", w, charset, false});
    }
    return faces;
}

}  // namespace qm
