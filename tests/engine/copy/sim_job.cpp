#include "sim_job.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "backend/activity_log.h"
#include "backend/inventory/list_disks.h"
#include "backend/operation.h"
#include "fresh_machine.h"
#include "platform/process.h"
#include "platform/system.h"

namespace qm {

namespace fs = std::filesystem;

namespace {

const std::string SIM_DIR = QUILLMOOR_SIM_DIR;

const char* kind_word(EntryKind kind) {
    switch (kind) {
        case EntryKind::Info: return "INFO";
        case EntryKind::Success: return "OK";
        case EntryKind::Warning: return "WARN";
        case EntryKind::Error: return "ERROR";
    }
    return "?";
}

}  // namespace

std::vector<std::string> JobRun::lines(EntryKind kind) const {
    std::vector<std::string> out;
    for (const RunnerEvent& e : events) {
        if (const auto* line = std::get_if<LogLine>(&e); line && line->kind == kind) {
            out.push_back(line->text);
        }
    }
    return out;
}

bool JobRun::has(EntryKind kind, const std::string& text) const {
    return position(kind, text) >= 0;
}

int JobRun::position(EntryKind kind, const std::string& text) const {
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (const auto* line = std::get_if<LogLine>(&events[i]);
            line && line->kind == kind && line->text == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::vector<std::string> JobRun::steps() const {
    std::vector<std::string> out;
    for (const RunnerEvent& e : events) {
        if (const auto* step = std::get_if<StepChanged>(&e)) out.push_back(step->text);
    }
    return out;
}

std::vector<float> JobRun::progress() const {
    std::vector<float> out;
    for (const RunnerEvent& e : events) {
        if (const auto* p = std::get_if<ProgressChanged>(&e)) out.push_back(p->fraction);
    }
    return out;
}

std::vector<std::string> JobRun::log_files() const {
    std::vector<std::string> out;
    for (const RunnerEvent& e : events) {
        if (const auto* f = std::get_if<LogFileReported>(&e)) out.push_back(f->path);
    }
    return out;
}

std::string JobRun::transcript() const {
    std::ostringstream out;
    out << "--- job report ---\n";
    for (const RunnerEvent& e : events) {
        if (const auto* line = std::get_if<LogLine>(&e)) {
            out << kind_word(line->kind) << ' ' << line->text << '\n';
        } else if (const auto* p = std::get_if<ProgressChanged>(&e)) {
            out << "PROGRESS " << p->fraction * 100 << '\n';
        } else if (const auto* f = std::get_if<LogFileReported>(&e)) {
            out << "LOGFILE " << f->path << '\n';
        } else if (const auto* done = std::get_if<Finished>(&e)) {
            out << "FINISHED " << (done->success ? "success: " : "failure: ") << done->message
                << '\n';
        }
    }
    return out.str();
}

void SimJobTest::use_machine(const std::string& name, const std::string& jq_filter) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(MACHINES_DIR) / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "temp");
    machine_ = root_ / "machine";
    ASSERT_EQ(test::make_sim_machine(name, machine_.string(), jq_filter), "");
    // The runner's log folder (job files, copy logs) lives under the test's folder.
    set_env("TMP", (root_ / "temp").string());
}

void SimJobTest::fault(const std::vector<std::string>& args) {
    std::vector<std::string> all = {machine_.string()};
    all.insert(all.end(), args.begin(), args.end());
    Result<ToolOutput> out = start_hidden_tool(SIM_DIR + "/fault", all);
    ASSERT_TRUE(out.ok()) << out.error();
    ASSERT_EQ(out->exit_code, 0u) << out->out << out->err;
}

JobRun SimJobTest::run(const std::string& title, const std::string& body) {
    JobRun job;
    std::optional<OperationState> operation;
    ActivityLog log;
    if (!start_operation(operation, log, title, body)) {
        job.finished = Finished{false, "the job did not start"};
        ADD_FAILURE() << "start_operation failed";
        return job;
    }
    for (;;) {
        std::vector<RunnerEvent> batch = operation->events.drain();
        bool finished = false;
        for (RunnerEvent& e : batch) {
            if (const auto* done = std::get_if<Finished>(&e)) {
                job.finished = *done;
                finished = true;
            }
            job.events.push_back(std::move(e));
        }
        if (finished) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return job;
}

Inventory SimJobTest::list() {
    Result<Inventory> inventory = list_disks();
    EXPECT_TRUE(inventory.ok()) << inventory.error();
    return inventory.ok() ? *inventory : Inventory{};
}

nlohmann::json SimJobTest::state() const {
    std::ifstream in(machine_ / "state.json");
    return nlohmann::json::parse(in);
}

nlohmann::json SimJobTest::disk_of(const nlohmann::json& s, std::uint32_t number) const {
    for (const nlohmann::json& disk : s.at("disks")) {
        if (disk.at("Number").get<std::uint32_t>() == number) return disk;
    }
    ADD_FAILURE() << "no disk " << number << " on the machine";
    return nlohmann::json::object({{"partitions", nlohmann::json::array()}});
}

fs::path SimJobTest::volume_dir(std::uint32_t disk, std::uint32_t partition) const {
    const nlohmann::json s = state();
    const nlohmann::json parts = disk_of(s, disk).at("partitions");
    if (partition == 0 || partition > parts.size() || parts[partition - 1]["volume"].is_null()) {
        ADD_FAILURE() << "disk " << disk << " has no volume on partition " << partition;
        return machine_ / "missing";
    }
    return machine_ / parts[partition - 1]["volume"]["dir"].get<std::string>();
}

std::string SimJobTest::read_file(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint32_t> copyable_numbers(const Disk& disk) {
    std::vector<std::uint32_t> numbers;
    for (const Partition& p : disk.partitions) {
        if (is_copyable(p)) numbers.push_back(p.number);
    }
    return numbers;
}

}  // namespace qm
