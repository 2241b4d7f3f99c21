#include "app/window_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/product.h"

namespace qm {
namespace {

std::string two_digits(long long value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld", value);
    return buffer;
}

std::string disk_count(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " disk" : " disks");
}

}  // namespace

std::string elapsed_text(std::chrono::steady_clock::duration elapsed) {
    long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    if (seconds < 0) seconds = 0;
    return two_digits(seconds / 60) + ":" + two_digits(seconds % 60);
}

StatusView status_view(bool listing_running, const std::optional<std::string>& listing_error,
                       const OperationState* operation, std::chrono::steady_clock::time_point now) {
    StatusView view;
    if (operation != nullptr) {
        if (operation->result) {
            view.kind = StatusKind::Finished;
            view.text = result_line(operation->title, operation->result->message);
            view.success = operation->result->success;
            view.view_log_file = operation->log_file.has_value();
            view.buttons_take_clicks =
                !operation->finished_at || now - *operation->finished_at >= FINISHED_CLICK_GUARD;
        } else {
            view.kind = StatusKind::Running;
            view.text = operation->title;
            view.step = operation->step_text;
            view.elapsed = elapsed_text(now - operation->started_at);
            view.time_left = time_left(operation->progress_history, now);
            if (operation->progress) {
                float p = *operation->progress;
                if (!(p >= 0.0f)) p = 0.0f;
                view.progress = std::min(p, 1.0f);
            }
        }
        return view;
    }
    if (listing_running) {
        view.kind = StatusKind::Listing;
        view.text = STATUS_LISTING_TEXT;
    } else if (listing_error) {
        view.kind = StatusKind::ListingError;
        view.text = *listing_error;
    } else {
        view.kind = StatusKind::Ready;
        view.text = READY_TEXT;
    }
    return view;
}

TopBarView top_bar_view(bool listing_running, bool operation_running, std::optional<bool> admin) {
    TopBarView view;
    view.reload_label = listing_running ? REFRESHING_LABEL : REFRESH_LABEL;
    view.reload_enabled = !listing_running && !operation_running;
    if (admin) view.admin = *admin ? AdminArea::Badge : AdminArea::RestartButton;
    return view;
}

std::string version_text() { return std::string("Version ") + PRODUCT_VERSION; }

std::string disks_connected_text(std::size_t count) { return disk_count(count) + " connected"; }

std::string found_disks_text(std::size_t count) { return "Found " + disk_count(count) + "."; }

StatusLine status_line(const std::string& text, const std::function<float(const std::string&)>& width,
                       float room) {
    StatusLine line;
    line.shown = text.substr(0, text.find('\n'));
    if (!line.shown.empty() && line.shown.back() == '\r') line.shown.pop_back();
    if (line.shown != text || width(line.shown) > room) line.tooltip = text;
    return line;
}

}  // namespace qm
