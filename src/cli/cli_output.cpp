#include "cli/cli_output.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "backend/time_left.h"

namespace qm {
namespace {

std::string dump(const nlohmann::ordered_json& value) {
    // Text from a job may hold bytes that are not UTF-8; they become U+FFFD, never an exception.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string entry_line(const ActivityEntry& entry) { return entry.time + " " + entry.message; }

std::string_view kind_name(EntryKind kind) {
    switch (kind) {
        case EntryKind::Success: return "success";
        case EntryKind::Warning: return "warning";
        case EntryKind::Error: return "error";
        default: return "info";
    }
}

std::string entry_json(const ActivityEntry& entry) {
    return dump({{"event", "log"},
                 {"time", entry.time},
                 {"kind", std::string(kind_name(entry.kind))},
                 {"text", entry.message}});
}

std::optional<std::string> event_json(const RunnerEvent& event) {
    if (const auto* step = std::get_if<StepChanged>(&event)) {
        return dump({{"event", "step"}, {"text", step->text}});
    }
    if (const auto* progress = std::get_if<ProgressChanged>(&event)) {
        return dump({{"event", "progress"}, {"fraction", progress->fraction}});
    }
    if (const auto* file = std::get_if<LogFileReported>(&event)) {
        return dump({{"event", "log_file"}, {"path", file->path}});
    }
    if (const auto* finished = std::get_if<Finished>(&event)) {
        return dump({{"event", "finished"}, {"success", finished->success}, {"message", finished->message}});
    }
    return std::nullopt;
}

std::string refused_json(const std::string& message) {
    return dump({{"event", "refused"}, {"message", message}});
}

std::string exit_json(int code) { return dump({{"event", "exit"}, {"code", code}}); }

std::string progress_line(float fraction, const std::string& step) {
    std::string percent = progress_text(fraction);
    percent.insert(0, 4 - std::min<std::size_t>(4, percent.size()), ' ');
    return percent + "  " + step;
}

}  // namespace qm
