// Every kind of job as "Check this PC" sees it (engine/job_kinds.h), so that the checks here walk
// the same bodies.
#include <cctype>

#include "engine/job_kinds.h"
#include "sample_scripts.h"

QM_SAMPLE_SCRIPTS(every_job_kind) {
    int i = 0;
    for (const qm::JobKindSample& sample : qm::job_kind_samples()) {
        std::string name = "kind-" + std::to_string(++i) + "-";
        for (char c : sample.kind) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
        out.job(name, sample.body);
    }
}
