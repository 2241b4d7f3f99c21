#pragma once
// How the command line prints a job: the Activity page's lines as text, or one JSON object per
// line. Pure texts; the caller writes them.
#include <optional>
#include <string>

#include "backend/activity_log.h"
#include "backend/runner_event.h"

namespace qm {

// "12:04:31 Copying files of D: Data", as the Activity page shows an entry.
std::string entry_line(const ActivityEntry& entry);

// "info", "success", "warning", "error".
std::string_view kind_name(EntryKind kind);

// One JSON object, without a line feed: {"event":"log","time":..,"kind":..,"text":..}.
std::string entry_json(const ActivityEntry& entry);
// The events that are not log lines: {"event":"step","text":..}, {"event":"progress",
// "fraction":..}, {"event":"log_file","path":..}, {"event":"finished","success":..,"message":..}.
// Nothing for a LogLine, which arrives as its entry.
std::optional<std::string> event_json(const RunnerEvent& event);
// {"event":"refused","message":..} and {"event":"exit","code":..}.
std::string refused_json(const std::string& message);
std::string exit_json(int code);

// The progress shown on the console's last line: "  42%  Copying files of D: Data", the
// percentage as the status bar shows it.
std::string progress_line(float fraction, const std::string& step);

}  // namespace qm
