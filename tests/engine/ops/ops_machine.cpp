#include "ops_machine.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <variant>

#include "backend/activity_log.h"
#include "backend/operation.h"
#include "fresh_machine.h"
#include "platform/process.h"
#include "platform/system.h"

namespace qm::test {
namespace {

const std::string SIM_DIR = QUILLMOOR_SIM_DIR;

const char* kind_word(EntryKind kind) {
    switch (kind) {
        case EntryKind::Success: return "OK";
        case EntryKind::Warning: return "WARN";
        case EntryKind::Error: return "ERROR";
        case EntryKind::Info: break;
    }
    return "LOG";
}

}  // namespace

bool JobRun::has(const std::string& line) const {
    for (const std::string& l : lines) {
        if (l == line) return true;
    }
    return false;
}

std::size_t JobRun::count_starting(const std::string& prefix) const {
    std::size_t n = 0;
    for (const std::string& l : lines) {
        if (l.compare(0, prefix.size(), prefix) == 0) ++n;
    }
    return n;
}

std::string JobRun::text() const {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    t += std::string(finished.success ? "finished: " : "failed: ") + finished.message + "\n";
    return t;
}

void OpsMachine::make_machine(const std::string& description, const std::string& jq_filter) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::path(MACHINES_DIR) /
            (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    machine_ = (root_ / "machine").string();
    ASSERT_EQ(make_sim_machine(description, machine_, jq_filter), "");
}

JobRun OpsMachine::run(const std::string& title, const std::string& body) {
    JobRun result;
    std::optional<OperationState> operation;
    ActivityLog log;
    if (!start_operation(operation, log, title, body)) {
        result.finished = Finished{false, "not started: " + log.entries().back().message};
        return result;
    }
    for (;;) {
        for (RunnerEvent& event : operation->events.drain()) {
            if (const auto* line = std::get_if<LogLine>(&event)) {
                result.lines.push_back(std::string(kind_word(line->kind)) + " " + line->text);
            } else if (const auto* step = std::get_if<StepChanged>(&event)) {
                // A STEP line also gives an Info entry with the same text just before.
                if (!result.lines.empty() && result.lines.back() == "LOG " + step->text) {
                    result.lines.pop_back();
                }
                result.lines.push_back("STEP " + step->text);
            } else if (const auto* progress = std::get_if<ProgressChanged>(&event)) {
                result.progress.push_back(progress->fraction);
            } else if (const auto* file = std::get_if<LogFileReported>(&event)) {
                result.lines.push_back("LOGFILE " + file->path);
            } else if (const auto* finished = std::get_if<Finished>(&event)) {
                result.finished = *finished;
                // Standard error's reader may still be draining; give it the moment it needs.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                for (RunnerEvent& late : operation->events.drain()) {
                    if (const auto* l = std::get_if<LogLine>(&late)) {
                        result.lines.push_back(std::string(kind_word(l->kind)) + " " + l->text);
                    }
                }
                return result;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void OpsMachine::fault(const std::vector<std::string>& args) {
    std::vector<std::string> all = {machine_};
    all.insert(all.end(), args.begin(), args.end());
    Result<ToolOutput> out = start_hidden_tool(SIM_DIR + "/fault", all);
    ASSERT_TRUE(out.ok()) << out.error();
    ASSERT_EQ(out->exit_code, 0u) << out->err;
}

nlohmann::json OpsMachine::state() const {
    std::ifstream file(std::filesystem::path(machine_) / "state.json");
    return nlohmann::json::parse(file);
}

const nlohmann::json& OpsMachine::disk(const nlohmann::json& state, int number) {
    for (const auto& d : state.at("disks")) {
        if (d.at("Number").get<int>() == number) return d;
    }
    throw std::out_of_range("no disk " + std::to_string(number));
}

const nlohmann::json& OpsMachine::partition(const nlohmann::json& state, int disk_number, int number) {
    return disk(state, disk_number).at("partitions").at(static_cast<std::size_t>(number - 1));
}

std::string OpsMachine::letter(const nlohmann::json& p) {
    return p.at("DriveLetter").is_string() ? p.at("DriveLetter").get<std::string>() : "";
}

std::string OpsMachine::label(const nlohmann::json& p) {
    return p.at("volume").at("FileSystemLabel").get<std::string>();
}

std::string OpsMachine::file_system(const nlohmann::json& p) {
    return p.at("volume").is_null() ? "" : p.at("volume").at("FileSystem").get<std::string>();
}

std::filesystem::path OpsMachine::volume_file(const nlohmann::json& p, const std::string& relative) const {
    return std::filesystem::path(machine_) / p.at("volume").at("dir").get<std::string>() / relative;
}

}  // namespace qm::test
