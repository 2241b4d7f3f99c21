#pragma once
// The time left of a running operation, estimated from the rate of its recent progress.
//
// An estimate is only shown once the rate is steady: the samples of the last minute span at least
// a quarter of a minute, progress never went backwards within that minute, and the rate over the
// window's older half and its newer half (up to now, so a stall counts) differ by less than half.
// Anything else shows nothing rather than a figure that jumps about.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct ProgressSample {
    std::chrono::steady_clock::time_point at;
    float fraction = 0.0f;
};

// How far back samples count, and what the history keeps.
inline constexpr std::chrono::seconds TIME_LEFT_WINDOW{60};
inline constexpr std::chrono::seconds TIME_LEFT_MIN_SPAN{15};

// Adds a sample, dropping those older than the window before the newest one.
void record_progress(std::vector<ProgressSample>& history, ProgressSample sample);

// Seconds left, when the recent rate is steady.
std::optional<double> seconds_left(const std::vector<ProgressSample>& history,
                                   std::chrono::steady_clock::time_point now);

// "less than a minute left", "about 1 minute left", "about 12 minutes left", "about 2 hours left".
std::string time_left_text(double seconds);

// Both together; empty when nothing is to be shown.
std::string time_left(const std::vector<ProgressSample>& history,
                      std::chrono::steady_clock::time_point now);

// The whole percentage a progress bar shows for a fraction, clamped to 0..1: "42%".
std::string progress_text(float fraction);

}  // namespace qm
