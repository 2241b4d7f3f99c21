#include "backend/inventory/inventory_script.h"

#include <string_view>

// Made by quillmoor_embed() in CMakeLists.txt.
extern "C" const unsigned char qm_inventory_ps1[];
extern "C" const unsigned char qm_inventory_ps1_end[];

namespace qm {
namespace {

// Whatever an editor saved (a byte order mark, CR LF), the script that runs has line feeds only.
std::string normalised() {
    std::string_view raw(reinterpret_cast<const char*>(qm_inventory_ps1),
                         static_cast<std::size_t>(qm_inventory_ps1_end - qm_inventory_ps1));
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    std::string text;
    text.reserve(raw.size() + 2);
    if (raw.empty() || raw.front() != '\n') text += '\n';
    for (char c : raw) {
        if (c != '\r') text += c;
    }
    if (text.back() != '\n') text += '\n';
    return text;
}

}  // namespace

const std::string& inventory_script() {
    static const std::string script = normalised();
    return script;
}

}  // namespace qm
