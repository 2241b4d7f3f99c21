// Cancel under load: a partition copy on the copy-lab machine, slowed to a file every two
// seconds, is cancelled while robocopy runs, with burner threads keeping every core busy. For each
// run it measures the time from Cancel until the whole process tree (pwsh, robocopy and whatever
// they started) has ended, and checks the final message and that nothing is left behind.
//   cancel_bench [runs=20] [work folder]
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backend/operation.h"
#include "engine/partition_copy.h"
#include "fresh_machine.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Parent of a process from /proc, or 0.
unsigned parent_of(unsigned pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    unsigned ppid = 0;
    rest >> state >> ppid;
    return ppid;
}

// The process and all its descendants alive now.
std::set<unsigned> tree_of(unsigned root) {
    std::vector<std::pair<unsigned, unsigned>> all;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            const unsigned pid = static_cast<unsigned>(std::strtoul(e->d_name, nullptr, 10));
            if (pid > 0) all.emplace_back(pid, parent_of(pid));
        }
        closedir(d);
    }
    std::set<unsigned> tree = {root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : all) {
            if (tree.count(ppid) && tree.insert(pid).second) grew = true;
        }
    }
    return tree;
}

bool alive(unsigned pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] != 'Z';
}

struct RunResult {
    double tree_gone_s = -1;  // from Cancel until no process of the tree is left
    bool cancelled_message = false;
    std::size_t left = 0;
};

RunResult one_run(const fs::path& dir) {
    RunResult r;
    fs::remove_all(dir);
    fs::create_directories(dir / "temp");
    if (const std::string error = qm::test::make_sim_machine("copy-lab", (dir / "machine").string());
        !error.empty()) {
        std::fprintf(stderr, "machine: %s\n", error.c_str());
        return r;
    }
    setenv("TMP", (dir / "temp").c_str(), 1);
    const std::string fault = std::string(QUILLMOOR_SIM_DIR) + "/fault '" + (dir / "machine").string() +
                              "' slow-copy 2000 >/dev/null";
    if (std::system(fault.c_str()) != 0) return r;

    qm::PartitionCopyRequest request;
    request.source_disk = 1;
    request.source_partition = 2;
    request.dest_disk = 1;
    request.dest_partition = 3;
    request.format_first = false;
    request.fs = "NTFS";
    request.label = "Photos";
    std::optional<qm::OperationState> operation;
    qm::ActivityLog log;
    if (!qm::start_operation(operation, log, qm::partition_copy_title(request),
                             qm::partition_copy_body(request))) {
        return r;
    }
    const unsigned shell = *operation->process_id->get();

    // Wait for robocopy to run under the job.
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(120);
    std::set<unsigned> tree;
    while (Clock::now() < give_up) {
        (void)operation->events.drain();
        tree = tree_of(shell);
        bool copying = false;
        for (unsigned pid : tree) {
            std::ifstream cmd("/proc/" + std::to_string(pid) + "/cmdline");
            std::string line((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
            if (line.find("robocopy") != std::string::npos) copying = true;
        }
        if (copying) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    tree = tree_of(shell);

    const Clock::time_point cancel_at = Clock::now();
    qm::cancel_operation(operation, log);
    std::optional<qm::Finished> finished;
    while (Clock::now() < cancel_at + std::chrono::seconds(30)) {
        for (const qm::RunnerEvent& e : operation->events.drain()) {
            if (const auto* f = std::get_if<qm::Finished>(&e)) finished = *f;
        }
        const bool any = std::any_of(tree.begin(), tree.end(), alive);
        if (!any && r.tree_gone_s < 0) {
            r.tree_gone_s = std::chrono::duration<double>(Clock::now() - cancel_at).count();
        }
        if (finished && !any) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.cancelled_message = finished && finished->message == "The operation was cancelled.";
    for (unsigned pid : tree) {
        if (alive(pid)) {
            ++r.left;
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    const fs::path work = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "qm-cancel-bench";

    std::atomic<bool> stop{false};
    std::vector<std::thread> burners;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
        burners.emplace_back([&stop] {
            volatile unsigned long x = 0;
            while (!stop.load(std::memory_order_relaxed)) x = x * 31 + 7;
        });
    }

    std::vector<double> times;
    int within_second = 0, wrong_message = 0, left = 0, failed = 0;
    for (int i = 0; i < runs; ++i) {
        const RunResult r = one_run(work / ("run-" + std::to_string(i)));
        if (r.tree_gone_s < 0) {
            ++failed;
        } else {
            times.push_back(r.tree_gone_s);
            if (r.tree_gone_s <= 1.0) ++within_second;
        }
        if (!r.cancelled_message) ++wrong_message;
        left += static_cast<int>(r.left);
        std::printf("run %2d: tree ended after %.3f s, message %s, %zu left\n", i + 1, r.tree_gone_s,
                    r.cancelled_message ? "right" : "WRONG", r.left);
        std::fflush(stdout);
    }
    stop = true;
    for (std::thread& t : burners) t.join();

    std::sort(times.begin(), times.end());
    const double median = times.empty() ? -1 : times[times.size() / 2];
    const double worst = times.empty() ? -1 : times.back();
    std::printf("cancel under load: %d runs, %d within 1 s, median %.3f s, max %.3f s, "
                "%d wrong messages, %d processes left, %d runs without an end\n",
                runs, within_second, median, worst, wrong_message, left, failed);
    return (within_second == runs && wrong_message == 0 && left == 0) ? 0 : 1;
}
