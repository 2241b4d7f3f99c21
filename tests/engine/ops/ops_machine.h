#pragma once
// A fresh simulated machine per test (each test runs in its own process under ctest), with this
// process's environment pointed at it as sim/env.sh points a shell; jobs are composed by the real
// builders and run by the real runner, and the machine's state is read back from its state.json.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "backend/runner_event.h"

namespace qm::test {

// What a job reported, in order: "STEP x", "LOG x", "OK x", "WARN x", "ERROR x", "LOGFILE x".
// Lines on standard error arrive as WARN, so a stray error message shows up here too.
struct JobRun {
    std::vector<std::string> lines;
    std::vector<float> progress;
    Finished finished;

    bool has(const std::string& line) const;
    std::size_t count_starting(const std::string& prefix) const;
    // Everything, one line each, for failure messages.
    std::string text() const;
};

class OpsMachine : public ::testing::Test {
protected:
    // Makes the machine from a description in sim/machines (or a .json path) and points the
    // environment at it; jq_filter edits the description first. Call it first, inside
    // ASSERT_NO_FATAL_FAILURE.
    void make_machine(const std::string& description = "default", const std::string& jq_filter = ".");

    // Runs the job through start_operation and collects its events until it has finished.
    JobRun run(const std::string& title, const std::string& body);

    // sim/fault <machine> <args...>
    void fault(const std::vector<std::string>& args);

    nlohmann::json state() const;
    // Disk `number` of a state, and its partition `number` (Windows numbers them in offset order).
    static const nlohmann::json& disk(const nlohmann::json& state, int number);
    static const nlohmann::json& partition(const nlohmann::json& state, int disk, int number);
    static std::string letter(const nlohmann::json& partition);
    static std::string label(const nlohmann::json& partition);
    static std::string file_system(const nlohmann::json& partition);
    // Full path of a file on a partition's volume.
    std::filesystem::path volume_file(const nlohmann::json& partition, const std::string& relative) const;

    const std::string& machine() const { return machine_; }
    const std::filesystem::path& scratch() const { return root_; }

private:
    std::filesystem::path root_;
    std::string machine_;
};

}  // namespace qm::test
