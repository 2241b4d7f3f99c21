#pragma once
// The in-memory activity log every part of the application appends to; the window shows it.
#include <cstddef>
#include <deque>
#include <string>

#include "backend/runner_event.h"

namespace qm {

struct ActivityEntry {
    std::string time;  // local wall-clock time, "HH:MM:SS"
    std::string message;
    EntryKind kind = EntryKind::Info;
};

class ActivityLog {
public:
    static constexpr std::size_t MAX_ENTRIES = 5000;
    // Dropped at once when a full log grows, so that trimming happens once per thousand appends.
    static constexpr std::size_t DROPPED_WHEN_FULL = 1000;

    // Appends an entry stamped with the current local time.
    void add(EntryKind kind, std::string message);
    // Appends a ready entry; appending to a full log first drops its oldest DROPPED_WHEN_FULL.
    void append(ActivityEntry entry);

    const std::deque<ActivityEntry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

private:
    std::deque<ActivityEntry> entries_;
};

// The current local time as "HH:MM:SS".
std::string local_time_text();

}  // namespace qm
