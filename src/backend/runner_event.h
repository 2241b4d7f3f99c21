#pragma once
// What a running job tells the UI: sent by the reader threads, applied by the UI thread.
#include <cstdint>
#include <string>
#include <variant>

namespace qm {

enum class EntryKind : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

struct StepChanged {
    std::string text;
};

// Fraction of the job done, 0 to 1.
struct ProgressChanged {
    float fraction = 0;
};

struct LogLine {
    EntryKind kind = EntryKind::Info;
    std::string text;
};

// Path of the operation's log file.
struct LogFileReported {
    std::string path;
};

struct Finished {
    bool success = false;
    std::string message;
};

using RunnerEvent = std::variant<StepChanged, ProgressChanged, LogLine, LogFileReported, Finished>;

inline bool operator==(const StepChanged& a, const StepChanged& b) { return a.text == b.text; }
inline bool operator==(const ProgressChanged& a, const ProgressChanged& b) {
    return a.fraction == b.fraction;
}
inline bool operator==(const LogLine& a, const LogLine& b) {
    return a.kind == b.kind && a.text == b.text;
}
inline bool operator==(const LogFileReported& a, const LogFileReported& b) {
    return a.path == b.path;
}
inline bool operator==(const Finished& a, const Finished& b) {
    return a.success == b.success && a.message == b.message;
}

}  // namespace qm
