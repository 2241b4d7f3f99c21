// Writes every sample script into a folder, one .ps1 file each, for ps51_check.ps1 to parse.
#include <cstdio>
#include <fstream>
#include <set>

#include "engine/compose_job.h"
#include "sample_scripts.h"

namespace qm {

void SampleSink::job(const std::string& name, const std::string& body) {
    files_.emplace_back(name, compose_job_text("C:\\Users\\Bob's\\AppData\\Local\\Temp\\Quillmoor", body));
}

void SampleSink::script(const std::string& name, const std::string& text) {
    files_.emplace_back(name, text);
}

static std::vector<SampleSource>& sources() {
    static std::vector<SampleSource> list;
    return list;
}

bool register_sample_source(SampleSource source) {
    sources().push_back(source);
    return true;
}

const std::vector<SampleSource>& sample_sources() { return sources(); }

}  // namespace qm

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    qm::SampleSink sink;
    for (qm::SampleSource source : qm::sample_sources()) source(sink);
    std::set<std::string> names;
    for (const auto& [name, text] : sink.files()) {
        if (!names.insert(name).second) {
            std::fprintf(stderr, "two samples are named %s\n", name.c_str());
            return 1;
        }
        const std::string path = std::string(argv[1]) + "/" + name + ".ps1";
        std::ofstream file(path, std::ios::binary);
        // Job files carry a byte order mark, so that Windows PowerShell reads them as UTF-8.
        file << "\xEF\xBB\xBF" << text;
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu sample scripts\n", sink.files().size());
    return 0;
}
