#include "backend/activity_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace qm {

void ActivityLog::add(EntryKind kind, std::string message) {
    append(ActivityEntry{local_time_text(), std::move(message), kind});
}

void ActivityLog::append(ActivityEntry entry) {
    if (entries_.size() >= MAX_ENTRIES) {
        entries_.erase(entries_.begin(),
                       entries_.begin() + static_cast<std::ptrdiff_t>(DROPPED_WHEN_FULL));
    }
    entries_.push_back(std::move(entry));
}

std::string local_time_text() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

}  // namespace qm
