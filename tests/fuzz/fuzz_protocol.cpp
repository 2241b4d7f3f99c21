// A job's standard output from bytes to events, fed in the chunk sizes the input itself chooses:
// whatever the split, the events must be the same as from one piece, and every text is UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "backend/protocol.h"

namespace {

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

std::string describe(const qm::RunnerEvent& e) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, qm::StepChanged>) return "S" + v.text;
            else if constexpr (std::is_same_v<T, qm::ProgressChanged>) return "P" + std::to_string(v.fraction);
            else if constexpr (std::is_same_v<T, qm::LogLine>) return "L" + v.text;
            else if constexpr (std::is_same_v<T, qm::LogFileReported>) return "F" + v.path;
            else return "X";
        },
        e);
}

std::vector<std::string> run(std::string_view bytes, std::size_t chunk) {
    qm::JobOutputParser parser;
    std::vector<qm::RunnerEvent> events;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        parser.feed(bytes.substr(at, chunk), events);
    }
    parser.finish(events);
    std::vector<std::string> out;
    for (const qm::RunnerEvent& e : events) out.push_back(describe(e));
    if (parser.final_message()) out.push_back("D" + parser.final_message()->text);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 17;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> whole = run(bytes, bytes.size() + 1);
    if (run(bytes, chunk) != whole) std::abort();
    for (const std::string& e : whole) {
        if (!valid_utf8(e)) std::abort();
    }
    if (auto warning = qm::stderr_line_event(bytes)) {
        if (!valid_utf8(describe(*warning))) std::abort();
    }
    (void)qm::parse_progress(bytes);
    return 0;
}
