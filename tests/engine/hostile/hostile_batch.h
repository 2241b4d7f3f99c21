#pragma once
// Many PowerShell texts run in one pwsh of a fresh simulated machine (run_batch.ps1), with the
// canary armed: QM_CANARY names a file that the program `canary` (first on PATH) creates.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backend/protocol.h"

namespace qm::test {

// Writes the program `canary` into `folder`, puts the folder first on PATH and points QM_CANARY
// at the file it would create there. Returns that file.
std::filesystem::path arm_canary(const std::filesystem::path& folder);

struct BatchJob {
    std::string text;                 // what the job file holds (a byte order mark is added)
    nlohmann::json set;               // run_batch.ps1's "set", or null
    std::string after;                // a script file run after the job, or empty
    std::vector<std::string> keep;    // files copied after the job; keep_path(job, i) names each
};

struct BatchOutcome {
    std::vector<std::string> lines;         // the job's standard output, in order
    std::vector<std::string> stray;         // anything else it let out
    std::vector<std::string> parse_errors;  // what PowerShell's parser found in the job text
    bool canary = false;                    // the canary file appeared during the job
    bool ran = false;                       // the batch got to this job and past it
    std::optional<FinalMessage> final;      // from the protocol parser
    bool final_is_last = false;             // no line followed the DONE or ERROR line
    nlohmann::json state;                   // the machine's state right after the job

    std::string transcript() const;
};

// The jobs of one PowerShell, on a machine of its own.
struct Batch {
    std::filesystem::path machine;
    std::vector<BatchJob> jobs;
};

class HostileBatch : public ::testing::Test {
protected:
    void SetUp() override;
    // A fresh machine (a sim/machines name) in the test's folder, the canary armed. The process
    // stays pointed at the machine made last.
    std::filesystem::path make_machine(const std::string& name, const std::string& description,
                                       const std::string& jq_filter = ".");
    // Runs each batch in a PowerShell of its own, all at the same time; the machine's state is
    // kept after each job.
    std::vector<std::vector<BatchOutcome>> run_batches(const std::vector<Batch>& batches);
    // Where the i-th kept file of job `job` of a batch was copied to.
    std::filesystem::path keep_path(const Batch& batch, std::size_t job, std::size_t i) const;
    // Writes a helper script file of the test's own and returns its path.
    std::string write_script(const std::string& name, const std::string& text) const;
    bool canary_exists() const;

    std::filesystem::path root_;
    std::filesystem::path canary_;

private:
    std::vector<BatchOutcome> read_outcomes(const Batch& batch, const std::string& output) const;
};

}  // namespace qm::test
