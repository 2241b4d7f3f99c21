#pragma once
// The real window end to end: the frame code driven headless by input events, with the program's
// own services (listing worker, script runner, powershell.exe) against a fresh simulated machine.
// Results are read back from the machine's state.json.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fresh_machine.h"
#include "live_window.h"
#include "platform/process.h"
#include "platform/system.h"

namespace qm::test {

class SimWindow : public LiveWindow {
protected:
    // Makes a fresh machine for this test from a description changed by a jq filter, starts the
    // window on it and waits for its first listing.
    void start_window(const std::string& description = "default", const std::string& jq = ".",
                      StartOptions options = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::path(MACHINES_DIR) /
                (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        machine_ = (root_ / "machine").string();
        ASSERT_EQ(make_sim_machine(description, machine_, jq), "");
        start_live_window(options);
    }

    // The simulated machine as it is now.
    nlohmann::json machine_state() const {
        std::ifstream in(std::filesystem::path(machine_) / "state.json");
        return nlohmann::json::parse(in);
    }

    const std::string& machine() const { return machine_; }

    // Changes the machine behind the program's back with sim/fault (renumber, unplug, ...).
    void fault(const std::vector<std::string>& args) {
        std::vector<std::string> all = {machine_};
        all.insert(all.end(), args.begin(), args.end());
        const Result<ToolOutput> out =
            start_hidden_tool(get_env("QUILLMOOR_SIM_DIR").value_or("sim") + "/fault", all);
        ASSERT_TRUE(out.ok()) << out.error();
        ASSERT_EQ(out->exit_code, 0u) << out->out << out->err;
    }

    // Runs a command in the machine's PowerShell, as another program on it would.
    void powershell(const std::string& command) {
        const Result<ToolOutput> out = start_hidden_tool(
            "powershell.exe", {"-NoProfile", "-NonInteractive", "-Command", command});
        ASSERT_TRUE(out.ok()) << out.error();
        ASSERT_EQ(out->exit_code, 0u) << out->out << out->err;
    }

    // The machine's disk with this serial number, whatever its number is now.
    nlohmann::json disk_with_serial(const std::string& serial) const {
        const nlohmann::json state = machine_state();
        for (const nlohmann::json& d : state.at("disks")) {
            if (d.at("SerialNumber") == serial) return d;
        }
        ADD_FAILURE() << "no disk with the serial number " << serial;
        return nlohmann::json{{"partitions", nlohmann::json::array()}};
    }

private:
    std::filesystem::path root_;
    std::string machine_;
};

}  // namespace qm::test
