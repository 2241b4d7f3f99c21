#pragma once
// Choosing which of the faces a system offers draws which wanted character: the first face
// offered whose character map has the character. A face is kept only for what it adds, so a large
// fallback face with most scripts cannot hide the one script it lacks from the faces after it.
#include <string_view>
#include <vector>

#include "ui/fonts_system.h"

namespace qm {

class FacePicker {
public:
    explicit FacePicker(GlyphSet wanted) : missing_(std::move(wanted)) {}

    // The wanted characters no face kept so far has.
    const GlyphSet& missing() const { return missing_; }
    bool done() const { return missing_.empty(); }

    // The missing characters a face with this character map (its cmap table) would draw. Asked
    // before the face's whole file is read, which is needed only when this is not empty.
    GlyphSet drawn_by(std::string_view cmap) const;

    // Keeps `face` for `characters` (what drawn_by gave for it); a face adding none is not kept.
    void keep(const SystemFontFace& face, const GlyphSet& characters);

    std::vector<ScriptFace> faces() && { return std::move(kept_); }

private:
    GlyphSet missing_;
    std::vector<ScriptFace> kept_;
};

}  // namespace qm
