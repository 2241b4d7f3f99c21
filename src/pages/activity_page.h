#pragma once
// The Activity page: the activity log, with buttons to copy it, open the log folder and clear it.
#include <string>

#include "backend/activity_log.h"
#include "common/palette.h"
#include "pages/page_context.h"

namespace qm {

inline constexpr const char* ACTIVITY_TITLE = "Activity";
inline constexpr const char* ACTIVITY_SUBTITLE =
    "Every step Quillmoor took, with the messages Windows gave back.";
inline constexpr const char* COPY_TO_CLIPBOARD_LABEL = "Copy to clipboard";
inline constexpr const char* OPEN_LOG_FOLDER_LABEL = "Open the log folder";
inline constexpr const char* CLEAR_LOG_LABEL = "Clear";

// Every entry as "{time} {message}\n", in log order; "" for an empty log.
std::string activity_clipboard_text(const ActivityLog& log);

// The text colour of an entry's kind.
Rgb entry_color(EntryKind kind);

void draw_activity_page(PageContext& context);

}  // namespace qm
