// Windows: font bytes from GDI by family name. GDI applies the system's font substitutions and,
// under Wine, offers Wine's and the host's fonts, so a machine without Segoe UI still gets a
// proportional TrueType face instead of ImGui's small bitmap font.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/win32/wide.h"
#include "ui/face_picker.h"
#include "ui/fonts_system.h"

namespace qm {
namespace {

// GetFontData's table names are the tags as little-endian DWORDs: the whole TrueType collection
// ("ttcf") and the character map ("cmap").
constexpr DWORD COLLECTION_TABLE = 0x66637474;
constexpr DWORD CMAP_TABLE = 0x70616d63;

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

// A font as GDI selects it for a request, in a memory DC of its own for as long as this lives.
class SelectedFont {
public:
    explicit SelectedFont(const Request& request) {
        dc_ = CreateCompatibleDC(nullptr);
        if (dc_ == nullptr) return;
        LOGFONTW lf{};
        lf.lfHeight = -16;
        lf.lfWeight = request.weight;
        lf.lfCharSet = request.charset;
        lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily =
            static_cast<BYTE>(request.fixed ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH | FF_SWISS);
        wcsncpy(lf.lfFaceName, request.family.c_str(), LF_FACESIZE - 1);
        font_ = CreateFontIndirectW(&lf);
        if (font_ == nullptr) return;
        previous_ = SelectObject(dc_, font_);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc_, LF_FACESIZE, face);
        face_ = face;
        selected_ = !face_.empty() && (!request.exact || _wcsicmp(face, request.family.c_str()) == 0);
    }
    ~SelectedFont() {
        if (previous_ != nullptr) SelectObject(dc_, previous_);
        if (font_ != nullptr) DeleteObject(font_);
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

    // Whether GDI gave the family asked for (or, unless only that family would do, one in its place).
    bool selected() const { return selected_; }
    HDC dc() const { return dc_; }
    const std::wstring& face() const { return face_; }

private:
    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::wstring face_;
    bool selected_ = false;
};

// One table of the selected font (0: the whole font file), or nothing.
std::vector<char> font_data(HDC dc, DWORD table) {
    const DWORD size = GetFontData(dc, table, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return {};
    std::vector<char> bytes(size);
    if (GetFontData(dc, table, 0, bytes.data(), size) != size) return {};
    return bytes;
}

Loaded load(const Request& request) {
    Loaded out;
    const SelectedFont font(request);
    if (!font.selected()) return out;
    // A face of a collection comes as the whole collection, where the selected face is found by its
    // own table directory.
    std::vector<char> bytes = font_data(font.dc(), COLLECTION_TABLE);
    const bool collection = !bytes.empty();
    if (!collection) bytes = font_data(font.dc(), 0);
    if (bytes.empty()) return out;
    if (collection) {
        unsigned char head[12] = {};
        if (GetFontData(font.dc(), 0, 0, head, sizeof head) == sizeof head) {
            const std::size_t tables = (std::size_t(head[4]) << 8) | head[5];
            std::vector<char> directory(12 + 16 * tables);
            if (GetFontData(font.dc(), 0, 0, directory.data(), static_cast<DWORD>(directory.size())) ==
                directory.size()) {
                out.index = collection_index(bytes, directory);
            }
        }
    }
    out.bytes = shared_file(std::move(bytes));
    out.name = narrow(font.face());
    return out;
}

// Each request is made once; the bytes stay for the program's life.
const Loaded& cached(const Request& request) {
    static std::map<Request, Loaded> loaded;
    auto found = loaded.find(request);
    if (found == loaded.end()) found = loaded.emplace(request, load(request)).first;
    return found->second;
}

// What a face offers before its file is read: its character map alone, a small table where the
// file of a face with every ideograph is tens of megabytes.
struct Probe {
    bool selected = false;
    std::vector<char> cmap;
};

const Probe& probed(const Request& request) {
    static std::map<Request, Probe> probes;
    auto found = probes.find(request);
    if (found == probes.end()) {
        Probe probe;
        const SelectedFont font(request);
        probe.selected = font.selected();
        if (probe.selected) probe.cmap = font_data(font.dc(), CMAP_TABLE);
        found = probes.emplace(request, std::move(probe)).first;
    }
    return found->second;
}

int CALLBACK add_family(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM out) {
    auto& families = *reinterpret_cast<std::vector<std::wstring>*>(out);
    const std::wstring family = font->lfFaceName;
    // Bitmap fonts have no character map to read; "@" names are the vertical forms of a family.
    if ((type & RASTER_FONTTYPE) != 0 || family.empty() || family[0] == L'@') return 1;
    if (std::find(families.begin(), families.end(), family) == families.end()) families.push_back(family);
    return 1;
}

// Every family installed, in GDI's order, asked once.
const std::vector<std::wstring>& installed_families() {
    static const std::vector<std::wstring> families = [] {
        std::vector<std::wstring> out;
        HDC dc = CreateCompatibleDC(nullptr);
        if (dc == nullptr) return out;
        LOGFONTW any{};
        any.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &any, add_family, reinterpret_cast<LPARAM>(&out), 0);
        DeleteDC(dc);
        return out;
    }();
    return families;
}

std::optional<SystemFontFace> first_of(std::initializer_list<Request> requests) {
    for (const Request& r : requests) {
        const Loaded& l = cached(r);
        if (l.bytes) return SystemFontFace{l.bytes.get(), l.index, l.name};
    }
    return std::nullopt;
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
    const Loaded& l = cached({L"Segoe UI Symbol", FW_NORMAL, DEFAULT_CHARSET, true});
    if (l.bytes) faces.push_back({l.bytes.get(), l.index, l.name});
    return faces;
}

std::vector<ScriptFace> system_script_faces(FontFace face, const GlyphSet& wanted) {
    const int w = weight_of(face);
    FacePicker picker(wanted);
    const auto offer = [&picker](const Request& request) {
        if (picker.done()) return;
        const Probe& probe = probed(request);
        if (!probe.selected) return;
        const GlyphSet characters = picker.drawn_by({probe.cmap.data(), probe.cmap.size()});
        if (characters.empty()) return;
        const Loaded& l = cached(request);
        if (l.bytes) picker.keep({l.bytes.get(), l.index, l.name}, characters);
    };
    // Windows' own fallbacks for the scripts, each only when installed.
    for (const wchar_t* family :
         {L"Microsoft YaHei", L"Microsoft YaHei UI", L"Meiryo", L"Meiryo UI", L"Yu Gothic",
          L"Yu Gothic UI", L"Malgun Gothic", L"Microsoft JhengHei", L"SimSun", L"MS Gothic",
          L"Gulim", L"Nirmala UI", L"Leelawadee UI", L"Ebrima", L"Segoe UI Historic", L"Gadugi",
          L"Microsoft Himalaya", L"Segoe UI Symbol", L"Arial Unicode MS"}) {
        offer({family, w, DEFAULT_CHARSET, true});
    }
    // Then the face GDI picks for each script's character set (Wine's and the host's fonts). GDI
    // may answer with one face for every set, which need not have every script.
    for (BYTE charset : {GB2312_CHARSET, SHIFTJIS_CHARSET, HANGUL_CHARSET, CHINESEBIG5_CHARSET,
                         ARABIC_CHARSET, HEBREW_CHARSET, THAI_CHARSET}) {
        offer({L"", w, charset, false});
    }
    // Then any installed family that has what those lack.
    for (const std::wstring& family : installed_families()) offer({family, w, DEFAULT_CHARSET, false});
    return std::move(picker).faces();
}

}  // namespace qm
