#pragma once
// Sample scripts for the PowerShell 5.1 check: every operation body, built by the real builders
// from a few requests, composed into a whole job. Each area adds one .cpp file with
// QM_SAMPLE_SCRIPTS(name) { out.job("...", body); } and lists it in CMakeLists.txt.
#include <string>
#include <utility>
#include <vector>

namespace qm {

class SampleSink {
public:
    // A body, written as the job compose_job_text makes of it.
    void job(const std::string& name, const std::string& body);
    // A script run on its own (not inside a job), written as it is.
    void script(const std::string& name, const std::string& text);

    const std::vector<std::pair<std::string, std::string>>& files() const { return files_; }

private:
    std::vector<std::pair<std::string, std::string>> files_;
};

using SampleSource = void (*)(SampleSink&);
bool register_sample_source(SampleSource source);
const std::vector<SampleSource>& sample_sources();

}  // namespace qm

#define QM_SAMPLE_SCRIPTS(fn)                                                  \
    static void fn(qm::SampleSink& out);                                       \
    [[maybe_unused]] static const bool fn##_registered = qm::register_sample_source(fn); \
    static void fn(qm::SampleSink& out)
