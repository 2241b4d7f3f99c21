#pragma once
// The real window end to end: the frame code driven headless by input events, with the program's
// own services (listing worker, script runner, powershell.exe) against a fresh simulated machine.
// Results are read back from the machine's state.json.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/services.h"
#include "backend/start_options.h"
#include "fresh_machine.h"
#include "headless_window.h"

namespace qm::test {

class SimWindow : public ::testing::Test {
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
        state = std::make_unique<AppState>(create_app_state(options, system_services()));
        ui.state = state.get();
        wait_for_listing();
    }

    // Runs frames until no listing runs and a listing result has arrived.
    void wait_for_listing(std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        ui.frame();
        while (state->listing || !state->first_listing_done) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the listing did not end";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ui.frame();
        }
        ui.frame();
    }

    // Runs frames until the running operation has its result and the listing it triggers ended.
    // Returns the result's success flag; the message is in operation_message().
    bool wait_for_operation(std::chrono::seconds limit = std::chrono::seconds(600)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        EXPECT_TRUE(state->operation) << "no operation was started";
        if (!state->operation) return false;
        while (!state->operation->result) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the operation did not end";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ui.frame();
        }
        ui.frame();
        wait_for_listing();
        return state->operation->result->success;
    }

    std::string operation_message() const {
        return state && state->operation && state->operation->result
                   ? state->operation->result->message
                   : std::string();
    }

    // The simulated machine as it is now.
    nlohmann::json machine_state() const {
        std::ifstream in(std::filesystem::path(machine_) / "state.json");
        return nlohmann::json::parse(in);
    }

    const std::string& machine() const { return machine_; }

    HeadlessDriver ui;
    std::unique_ptr<AppState> state;

private:
    std::filesystem::path root_;
    std::string machine_;
};

}  // namespace qm::test
