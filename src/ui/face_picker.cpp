#include "ui/face_picker.h"

#include "ui/font_tables.h"

namespace qm {

GlyphSet FacePicker::drawn_by(std::string_view cmap) const {
    if (done()) return {};
    return characters_with_glyphs(cmap, missing_);
}

void FacePicker::keep(const SystemFontFace& face, const GlyphSet& characters) {
    // Only what is still missing: a character belongs to the first face kept for it.
    GlyphSet adds = characters;
    adds.keep_only(missing_);
    if (adds.empty()) return;
    missing_.remove(adds);
    kept_.push_back({face, std::move(adds)});
}

}  // namespace qm
