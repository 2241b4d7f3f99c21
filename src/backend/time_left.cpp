#include "backend/time_left.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The progress at `t`, read off the line through the samples on either side.
float fraction_at(const std::vector<ProgressSample>& window, Clock::time_point t) {
    for (std::size_t i = 1; i < window.size(); ++i) {
        if (window[i].at < t) continue;
        const ProgressSample& a = window[i - 1];
        const ProgressSample& b = window[i];
        const double span = seconds_between(a.at, b.at);
        if (span <= 0) return b.fraction;
        const double k = seconds_between(a.at, t) / span;
        return static_cast<float>(a.fraction + (b.fraction - a.fraction) * k);
    }
    return window.back().fraction;
}

}  // namespace

void record_progress(std::vector<ProgressSample>& history, ProgressSample sample) {
    history.push_back(sample);
    const Clock::time_point oldest = sample.at - TIME_LEFT_WINDOW;
    const auto keep = std::find_if(history.begin(), history.end(),
                                   [&](const ProgressSample& s) { return s.at >= oldest; });
    history.erase(history.begin(), keep);
}

std::optional<double> seconds_left(const std::vector<ProgressSample>& history, Clock::time_point now) {
    std::vector<ProgressSample> window;
    for (const ProgressSample& s : history) {
        if (s.at >= now - TIME_LEFT_WINDOW && s.at <= now && std::isfinite(s.fraction)) {
            window.push_back(s);
        }
    }
    if (window.size() < 2) return std::nullopt;
    if (window.back().at - window.front().at < TIME_LEFT_MIN_SPAN) return std::nullopt;
    for (std::size_t i = 1; i < window.size(); ++i) {
        if (window[i].fraction < window[i - 1].fraction) return std::nullopt;
    }

    const ProgressSample& first = window.front();
    const float last = window.back().fraction;
    const Clock::time_point middle = first.at + (now - first.at) / 2;
    const double half = seconds_between(first.at, middle);
    if (half <= 0) return std::nullopt;
    const float at_middle = fraction_at(window, middle);
    const double older_rate = (at_middle - first.fraction) / half;
    const double newer_rate = (last - at_middle) / seconds_between(middle, now);
    if (!(older_rate > 0) || !(newer_rate > 0)) return std::nullopt;
    if (std::max(older_rate, newer_rate) / std::min(older_rate, newer_rate) >= 1.5) return std::nullopt;

    const double rate = (last - first.fraction) / seconds_between(first.at, now);
    return std::max(0.0, (1.0 - std::min(last, 1.0f)) / rate);
}

std::string time_left_text(double seconds) {
    if (seconds < 60) return "less than a minute left";
    const long minutes = std::lround(seconds / 60);
    if (minutes < 90) {
        return "about " + std::to_string(minutes) + (minutes == 1 ? " minute left" : " minutes left");
    }
    const long hours = std::lround(seconds / 3600);
    return "about " + std::to_string(hours) + (hours == 1 ? " hour left" : " hours left");
}

std::string time_left(const std::vector<ProgressSample>& history, Clock::time_point now) {
    const std::optional<double> left = seconds_left(history, now);
    return left ? time_left_text(*left) : std::string();
}

std::string progress_text(float fraction) {
    if (!(fraction >= 0.0f)) fraction = 0.0f;  // NaN reads as nothing done
    fraction = std::min(fraction, 1.0f);
    // Whole percent, rounded down, so that 100% appears only when the job is done.
    const int percent = static_cast<int>(std::floor(fraction * 100.0f + 1e-4f));
    return std::to_string(std::clamp(percent, 0, 100)) + "%";
}

}  // namespace qm
