// What keeping a copy up to date saves: on a fresh simulated default machine whose Windows
// partition holds many small files, the whole-disk copy of disk 0 onto disk 3 against the update
// of that copy after 1 % of the files changed. Both jobs are composed by the real builders and run
// by powershell.exe as the window runs them; each iteration of the update first changes another
// 1 % of the files (not timed). Goal: the update under 10 % of the copy's time.
//   update_bench [files] [--benchmark_repetitions=N ...]   (files: 20000 unless given)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "backend/inventory/list_disks.h"
#include "backend/script_runner.h"
#include "engine/compose_job.h"
#include "engine/disk_copy.h"
#include "engine/layout_plan.h"
#include "engine/update_copy.h"
#include "fresh_machine.h"
#include "model/disk_rules.h"
#include "model/model.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

int g_files = 20000;
fs::path g_windows;  // the source's Windows volume folder
int g_round = 0;     // which 1 % the next update changes

// The files go into folders of 200 each, as a user's documents would be spread out.
fs::path bench_file(int i) {
    return g_windows / "Bench" / ("d" + std::to_string(i / 200)) / ("file-" + std::to_string(i) + ".txt");
}

void write_files() {
    for (int i = 0; i < g_files; ++i) {
        const fs::path p = bench_file(i);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(200 + i % 300, 'x');
    }
}

// Another 1 % of the files, spread over the whole set, each one a little longer than before.
void change_one_percent() {
    const int step = 100;
    for (int i = g_round % step; i < g_files; i += step) {
        std::ofstream(bench_file(i), std::ios::binary | std::ios::app) << "changed " << g_round << '\n';
    }
    ++g_round;
}

// A job as the window runs it: one file, powershell.exe, the protocol on standard output.
bool run_job(const std::string& body, std::string& output) {
    const std::string path = qm::log_folder() + "/bench-job.ps1";
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << qm::compose_job_text(qm::log_folder(), body);
    auto out = qm::start_hidden_tool(qm::POWERSHELL_PROGRAM, qm::job_file_arguments(path));
    if (!out) {
        output = out.error();
        return false;
    }
    output = out->out;
    return output.find("\nDONE ") != std::string::npos;
}

std::string copy_body() {
    const qm::Result<qm::Inventory> inventory = qm::list_disks();
    if (!inventory.ok()) return {};
    const qm::Disk* src = qm::find_disk(*inventory, 0);
    const qm::Disk* tgt = qm::find_disk(*inventory, 3);
    if (!src || !tgt) return {};
    qm::PlanInputs inputs;
    for (const qm::Partition& p : src->partitions) {
        if (qm::is_copyable(p)) inputs.selected.push_back(p.number);
    }
    inputs.target_size = tgt->size;
    inputs.target_sector = tgt->sector;
    inputs.style = "GPT";
    inputs.bootable = true;
    inputs.expand = true;
    qm::DiskCopyRequest request;
    request.source_disk = 0;
    request.target_disk = 3;
    request.plan = qm::plan_layout(*src, inputs);
    request.source_seen = qm::disk_identity(*src);
    request.target_seen = qm::disk_identity(*tgt);
    return qm::disk_copy_body(request);
}

// The update of the copy that copy_body made: EFI, Windows and recovery, partition for partition.
std::string update_body() {
    const qm::Result<qm::Inventory> inventory = qm::list_disks();
    if (!inventory.ok()) return {};
    const qm::Disk* src = qm::find_disk(*inventory, 0);
    const qm::Disk* tgt = qm::find_disk(*inventory, 3);
    if (!src || !tgt) return {};
    qm::UpdateCopyRequest request;
    request.source_disk = 0;
    request.target_disk = 3;
    request.source_seen = qm::disk_identity(*src);
    request.target_seen = qm::disk_identity(*tgt);
    const std::pair<std::uint32_t, const char*> rows[] = {{1, "efi"}, {3, "data"}, {4, "recovery"}};
    for (const auto& [n, role] : rows) {
        const qm::Partition* s = qm::find_partition(*src, n);
        const qm::Partition* t = qm::find_partition(*tgt, n);
        if (!s || !t) return {};
        qm::UpdatePair pair;
        pair.source_partition = n;
        pair.target_partition = n;
        pair.source_seen = qm::partition_identity(*src, *s);
        pair.target_seen = qm::partition_identity(*tgt, *t);
        pair.role = role;
        pair.fs = t->file_system;
        pair.used = s->volume_size - s->free;
        request.pairs.push_back(pair);
    }
    return qm::update_copy_body(request);
}

bool g_copied = false;

void BM_FullCopy(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const std::string body = copy_body();
        state.ResumeTiming();
        std::string output;
        if (body.empty() || !run_job(body, output)) {
            state.SkipWithError(("the copy failed: " + output).c_str());
            return;
        }
        g_copied = true;
    }
}

void BM_UpdateAfterOnePercentChanged(benchmark::State& state) {
    if (!g_copied) {
        state.SkipWithError("no copy to update");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        change_one_percent();
        const std::string body = update_body();
        state.ResumeTiming();
        std::string output;
        if (body.empty() || !run_job(body, output)) {
            state.SkipWithError(("the update failed: " + output).c_str());
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && argv[1][0] != '-') {
        g_files = std::atoi(argv[1]);
        for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
        --argc;
    }
    const std::string machine = (fs::temp_directory_path() / "qm-update-bench").string();
    fs::remove_all(machine);
    // The Windows volume's bytes in use come from its files alone here: the stand-in robocopy
    // would otherwise book the volume's declared extra bytes onto the target file by file.
    const std::string made = qm::test::make_sim_machine(
        "default", machine, ".disks[0].partitions[2].volume.extra_used = 0");
    if (!made.empty()) {
        std::fprintf(stderr, "%s\n", made.c_str());
        return 1;
    }
    g_windows = fs::path(machine) / "volumes" / "v2";
    if (!fs::exists(g_windows / "Windows" / "System32" / "kernel32.dll")) {
        std::fprintf(stderr, "the default machine's Windows volume is not %s\n", g_windows.c_str());
        return 1;
    }
    write_files();
    const std::string copy_name = "FullCopy/" + std::to_string(g_files);
    const std::string update_name = "UpdateAfterOnePercentChanged/" + std::to_string(g_files);
    benchmark::RegisterBenchmark(copy_name.c_str(), BM_FullCopy)
        ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark(update_name.c_str(), BM_UpdateAfterOnePercentChanged)
        ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(machine);
    return 0;
}
