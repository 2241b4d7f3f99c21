// What the preflight costs a job: the job of one kind, composed as the window composes it, run by
// powershell.exe on a fresh simulated default machine, stopped by a throw at the top of its body
// so that it changes nothing. "with" runs the preflight first, as every job does; "without" is the
// same text with the preflight's call taken out. Both load the Storage module and list the disks
// first, which the job's first Storage cmdlet would do anyway. The difference is what the preflight adds; "with"
// also reports the preflight's own time measured inside the job (preflight_ms), which a busy
// machine disturbs less than the time of a whole run.
//   preflight_bench [--benchmark_repetitions=N ...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "backend/script_runner.h"
#include "engine/compose_job.h"
#include "engine/job_kinds.h"
#include "fresh_machine.h"
#include "platform/process.h"

namespace {

std::string job_file(const std::string& kind, bool with_preflight) {
    std::string body;
    for (const qm::JobKindSample& sample : qm::job_kind_samples()) {
        if (sample.kind == kind) { body = sample.body; break; }
    }
    // The throw comes after the preflight and before the identity guard and everything else.
    std::string text = qm::compose_job_text(qm::log_folder(), "throw 'measured'\n" + body);
    // Both load the Storage module and take a first look at the disks before, as the job's first
    // Storage cmdlet (the identity guard's Get-Disk, right after the preflight) would anyway; "with"
    // reports what the preflight alone took, measured inside the job.
    const std::string call = "\n    Assert-JobNeeds\n";
    text.replace(text.find(call), call.size(),
                 with_preflight ? "\n    Import-Module Storage\n    $null = Get-Disk\n"
                                  "    $qmWatch = [Diagnostics.Stopwatch]::StartNew()\n"
                                  "    Assert-JobNeeds\n"
                                  "    [Console]::Out.WriteLine('PREFLIGHT_MS ' + $qmWatch.Elapsed.TotalMilliseconds)\n"
                                : "\n    Import-Module Storage\n    $null = Get-Disk\n");
    const std::string path = qm::log_folder() + "/bench-" + std::to_string(with_preflight) + ".ps1";
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << text;
    return path;
}

void run_job(benchmark::State& state, const std::string& kind, bool with_preflight) {
    const std::string path = job_file(kind, with_preflight);
    double preflight_ms = 0;
    for (auto _ : state) {
        auto out = qm::start_hidden_tool(qm::POWERSHELL_PROGRAM, qm::job_file_arguments(path));
        if (!out || out->out.find("ERROR measured") == std::string::npos) {
            state.SkipWithError(out ? out->out.c_str() : out.error().c_str());
            return;
        }
        const std::size_t at = out->out.find("PREFLIGHT_MS ");
        if (at != std::string::npos) preflight_ms += std::strtod(out->out.c_str() + at + 13, nullptr);
    }
    // The time inside the job, apart from starting PowerShell, which the two runs share.
    if (with_preflight) state.counters["preflight_ms"] = benchmark::Counter(preflight_ms, benchmark::Counter::kAvgIterations);
}

const char* const KINDS[] = {"Copy a disk", "Copy a partition", "Format a partition", "Make bootable"};

}  // namespace

int main(int argc, char** argv) {
    const std::string machine = (std::filesystem::temp_directory_path() / "qm-preflight-bench").string();
    std::filesystem::remove_all(machine);
    const std::string made = qm::test::make_sim_machine("default", machine);
    if (!made.empty()) {
        std::fprintf(stderr, "%s\n", made.c_str());
        return 1;
    }
    for (const char* kind : KINDS) {
        for (bool with : {false, true}) {
            benchmark::RegisterBenchmark((std::string(kind) + (with ? "/with" : "/without")).c_str(),
                                         [kind, with](benchmark::State& s) { run_job(s, kind, with); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(5);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(machine);
    return 0;
}
