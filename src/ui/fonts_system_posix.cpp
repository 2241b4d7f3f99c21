// Linux: DejaVu for text, Noto Sans CJK for Chinese, Japanese and Korean (Debian's
// fonts-dejavu-core and fonts-noto-cjk).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/text.h"
#include "ui/face_picker.h"
#include "ui/font_tables.h"
#include "ui/fonts_system.h"

namespace qm {
namespace {

constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* NOTO_CJK = "/usr/share/fonts/opentype/noto/";

const std::vector<char>* read_once(const std::string& path) {
    static std::map<std::string, std::unique_ptr<std::vector<char>>> files;
    auto found = files.find(path);
    if (found == files.end()) {
        std::unique_ptr<std::vector<char>> bytes;
        std::ifstream in(std::filesystem::path(path), std::ios::binary);
        if (in) {
            bytes = std::make_unique<std::vector<char>>((std::istreambuf_iterator<char>(in)),
                                                        std::istreambuf_iterator<char>());
            if (bytes->empty()) bytes.reset();
        }
        found = files.emplace(path, std::move(bytes)).first;
    }
    return found->second.get();
}

std::optional<SystemFontFace> face_of(const std::string& path, int index, std::string name) {
    const std::vector<char>* bytes = read_once(path);
    if (bytes == nullptr) return std::nullopt;
    return SystemFontFace{bytes, index, std::move(name)};
}

// Noto Sans CJK's collection holds one face per region (JP, KR, SC, TC, HK); all have every
// ideograph, drawn in that region's forms. The user's language picks; Japanese otherwise.
int cjk_face_index() {
    const char* lang = std::getenv("LANG");
    const std::string l = ascii_lower(lang != nullptr ? lang : "");
    if (starts_with(l, "ko")) return 1;
    if (starts_with(l, "zh_tw") || starts_with(l, "zh_hk") || starts_with(l, "zh_mo")) {
        return starts_with(l, "zh_tw") ? 3 : 4;
    }
    if (starts_with(l, "zh")) return 2;
    return 0;
}

}  // namespace

std::optional<SystemFontFace> system_text_face(FontFace face) {
    switch (face) {
        case FontFace::Regular: return face_of(std::string(DEJAVU) + "DejaVuSans.ttf", 0, "DejaVu Sans");
        case FontFace::Bold:
            if (auto bold = face_of(std::string(DEJAVU) + "DejaVuSans-Bold.ttf", 0, "DejaVu Sans Bold")) {
                return bold;
            }
            return system_text_face(FontFace::Regular);
        case FontFace::Mono:
            if (auto mono = face_of(std::string(DEJAVU) + "DejaVuSansMono.ttf", 0, "DejaVu Sans Mono")) {
                return mono;
            }
            return system_text_face(FontFace::Regular);
    }
    return std::nullopt;
}

std::vector<SystemFontFace> system_symbol_faces(FontFace) { return {}; }

std::vector<ScriptFace> system_script_faces(FontFace face, const GlyphSet& wanted) {
    FacePicker picker(wanted);
    const auto offer = [&picker](const std::string& file) {
        if (picker.done()) return;
        const int index = cjk_face_index();
        const auto f = face_of(std::string(NOTO_CJK) + file, index, "Noto Sans CJK");
        if (!f) return;
        const std::string_view bytes(f->bytes->data(), f->bytes->size());
        picker.keep(*f, picker.drawn_by(font_table(bytes, index, "cmap")));
    };
    // Without the bold collection, or for what it lacks, regular ideographs beat replacement boxes.
    if (face == FontFace::Bold) offer("NotoSansCJK-Bold.ttc");
    offer("NotoSansCJK-Regular.ttc");
    return std::move(picker).faces();
}

}  // namespace qm
