#include "engine/compose_job.h"

#include "common/powershell_text.h"
#include "engine/library_text.h"

namespace qm {

std::string compose_job_text(const std::string& log_folder, const std::string& body) {
    const std::string_view library = engine_library();
    const std::string_view trailer = engine_trailer();
    std::string text;
    text.reserve(log_folder.size() + library.size() + body.size() + trailer.size() + 16);
    text += "$LogDir = ";
    text += quote_for_powershell(log_folder);
    text += '\n';
    text += library;
    text += '\n';
    text += body;
    text += '\n';
    text += trailer;
    return text;
}

}  // namespace qm
