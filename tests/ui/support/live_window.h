#pragma once
// The real window with the program's own services (listing worker, script runner,
// powershell.exe), its frame code driven headless by input events, and the waits a test needs
// between frames. SimWindow puts it on a fresh simulated machine on Linux; the Windows build's
// test under Wine puts it on the machine that sim/wine-machine bridges to.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/services.h"
#include "backend/start_options.h"
#include "headless_window.h"

namespace qm::test {

class LiveWindow : public ::testing::Test {
protected:
    // Starts the window with the system's services and waits for its first listing.
    void start_live_window(StartOptions options = {}) {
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

    HeadlessDriver ui;
    std::unique_ptr<AppState> state;
};

}  // namespace qm::test
