// The status bar's time left, on histories of progress as a job reports them.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "backend/time_left.h"

namespace qm {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A history of (second, fraction) points from a fixed start.
struct Point {
    double second;
    float fraction;
};

const Clock::time_point START{};

Clock::time_point at(double second) {
    return START + milliseconds(static_cast<long long>(second * 1000));
}

std::vector<ProgressSample> history(const std::vector<Point>& points) {
    std::vector<ProgressSample> h;
    for (const Point& p : points) record_progress(h, {at(p.second), p.fraction});
    return h;
}

// Every two seconds from `from` to `to` at `rate` per second, starting at `start`.
std::vector<Point> steady(double from, double to, float start, float rate) {
    std::vector<Point> points;
    for (double s = from; s <= to + 1e-9; s += 2) {
        points.push_back({s, start + rate * static_cast<float>(s - from)});
    }
    return points;
}

std::vector<Point> joined(std::vector<Point> a, const std::vector<Point>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TimeLeft, ShowsAnEstimateOnlyWhileTheRecentRateIsSteady) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        double now;
        const char* text;
    };
    const std::vector<Case> cases = {
        // 0.1 % a second from 10 %: 87 % left at 30 s is 870 s, about 15 minutes.
        {"steady", steady(0, 30, 0.10f, 0.001f), 30, "about 15 minutes left"},
        {"steady, read between two reports", steady(0, 30, 0.10f, 0.001f), 31,
         "about 15 minutes left"},
        {"nearly done", steady(0, 40, 0.80f, 0.004f), 40, "less than a minute left"},
        {"slow", steady(0, 40, 0.0f, 0.0001f), 40, "about 3 hours left"},
        {"too early", steady(0, 10, 0.10f, 0.001f), 10, ""},
        {"a single report", {{0, 0.5f}}, 20, ""},
        {"stalled for the newer half", steady(0, 30, 0.10f, 0.001f), 60, ""},
        {"nothing moves", steady(0, 30, 0.25f, 0.0f), 30, ""},
        {"backwards", joined(steady(0, 20, 0.50f, 0.002f), steady(22, 40, 0.20f, 0.002f)), 40, ""},
        {"twice as fast lately", joined(steady(0, 20, 0.10f, 0.001f), steady(22, 40, 0.122f, 0.002f)),
         40, ""},
        // The drop is older than the minute that counts, and the rate since is steady.
        {"backwards long ago, steady since",
         joined(steady(0, 20, 0.50f, 0.002f), steady(22, 100, 0.20f, 0.002f)), 100,
         "about 5 minutes left"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(time_left(history(c.points), at(c.now)), c.text) << c.name;
    }
}

TEST(TimeLeft, TextRoundsToWholeMinutesAndHours) {
    const std::vector<std::pair<double, const char*>> cases = {
        {0, "less than a minute left"},        {59.9, "less than a minute left"},
        {60, "about 1 minute left"},           {12 * 60 + 10, "about 12 minutes left"},
        {89 * 60, "about 89 minutes left"},    {90 * 60, "about 2 hours left"},
        {3 * 3600 + 1000, "about 3 hours left"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(time_left_text(seconds), text) << seconds;
}

TEST(TimeLeft, HistoryKeepsOnlyTheLastMinute) {
    const std::vector<ProgressSample> h = history(steady(0, 200, 0.0f, 0.001f));
    ASSERT_FALSE(h.empty());
    EXPECT_GE(h.front().at, at(200 - 60));
    EXPECT_EQ(h.back().at, at(200));
}

}  // namespace
}  // namespace qm
