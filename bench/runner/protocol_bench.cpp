// How fast job output turns into events: lines per second through the stdout reader's path
// (reads of the runner's size, splitting, UTF-8 decoding, trimming, parsing), and through its parts.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backend/protocol.h"

namespace qm {
namespace {

const std::string& recorded_output() {
    static const std::string text = [] {
        std::ifstream in(RECORDED_OUTPUT, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }();
    return text;
}

std::size_t count_lines(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

void BM_JobOutputInRunnerReads(benchmark::State& state) {
    const std::string& output = recorded_output();
    if (output.empty()) {
        state.SkipWithError("recorded output not found");
        return;
    }
    std::vector<RunnerEvent> events;
    for (auto _ : state) {
        JobOutputParser parser;
        for (std::size_t i = 0; i < output.size(); i += JOB_OUTPUT_READ_SIZE) {
            parser.feed(std::string_view(output).substr(i, JOB_OUTPUT_READ_SIZE), events);
            events.clear();
        }
        parser.finish(events);
        benchmark::DoNotOptimize(parser.final_message());
        events.clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count_lines(output)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_JobOutputInRunnerReads);

void BM_LineSplitterOnly(benchmark::State& state) {
    const std::string& output = recorded_output();
    std::vector<std::string> lines;
    for (auto _ : state) {
        LineSplitter splitter;
        splitter.feed(output, lines);
        benchmark::DoNotOptimize(lines.data());
        lines.clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count_lines(output)));
}
BENCHMARK(BM_LineSplitterOnly);

void BM_ParseCleanedLines(benchmark::State& state) {
    std::vector<std::string> lines;
    LineSplitter splitter;
    splitter.feed(recorded_output(), lines);
    std::vector<std::string> cleaned;
    for (const std::string& line : lines) {
        std::string c = clean_output_line(line);
        if (!c.empty()) cleaned.push_back(std::move(c));
    }
    std::vector<RunnerEvent> events;
    for (auto _ : state) {
        ProtocolParser parser;
        for (const std::string& line : cleaned) parser.parse_line(line, events);
        benchmark::DoNotOptimize(events.data());
        events.clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cleaned.size()));
}
BENCHMARK(BM_ParseCleanedLines);

}  // namespace
}  // namespace qm
