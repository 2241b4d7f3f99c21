// The application's own window, frame loop, runner and listing, with a report of each frame for a
// test that drives it with real X input: after every frame it rewrites the file QM_X_STATUS names
// with the frame count, what the state shows, and where the widgets labelled in QM_X_PROBES
// ("|"-separated) were laid out. Reading the screen stays the test's own job.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/services.h"
#include "app/window_loop.h"
#include "backend/start_options.h"
#include "platform/system.h"
#include "ui/item_probe.h"

namespace {

std::vector<std::string> split_labels(const char* text) {
    std::vector<std::string> labels;
    std::string current;
    for (const char* c = text; c != nullptr && *c != 0; ++c) {
        if (*c == '|') {
            labels.push_back(current);
            current.clear();
        } else {
            current += *c;
        }
    }
    if (!current.empty()) labels.push_back(current);
    return labels;
}

const char* operation_text(const qm::AppState& state) {
    if (!state.operation) return "none";
    return state.operation->result ? (state.operation->result->success ? "succeeded" : "failed")
                                   : "running";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = qm::command_line_arguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    const char* status_path = std::getenv("QM_X_STATUS");
    if (status_path == nullptr) {
        std::fprintf(stderr, "x_window_app: set QM_X_STATUS to the report file.\n");
        return 2;
    }
    const std::vector<std::string> labels = split_labels(std::getenv("QM_X_PROBES"));
    qm::enable_item_probe(true);

    long frames = 0;
    qm::WindowHooks hooks;
    hooks.after_frame = [&](const qm::AppState& state, bool settling) {
        ++frames;
        nlohmann::json report = {
            {"frames", frames},
            {"settling", settling},
            {"page", static_cast<int>(state.page)},
            {"listed", state.inventory.has_value() && !state.listing},
            {"confirmation", state.confirmation.has_value()},
            {"operation", operation_text(state)},
            {"step", state.operation ? state.operation->step_text : std::string()},
        };
        nlohmann::json items = nlohmann::json::object();
        for (const std::string& label : labels) {
            if (std::optional<qm::ProbedRect> r = qm::probed_rect(label)) {
                items[label] = {r->min.x, r->min.y, r->max.x, r->max.y};
            }
        }
        report["items"] = items;
        const std::string temporary = std::string(status_path) + ".new";
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << report.dump() << "\n";
        }
        std::error_code ignored;
        std::filesystem::rename(temporary, status_path, ignored);
    };
    return qm::run_window(qm::parse_start_options(args), qm::system_services(), hooks);
}
