#include "pages/activity_page.h"

#include <imgui.h>

#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {

std::string activity_clipboard_text(const ActivityLog& log) {
    std::string text;
    for (const ActivityEntry& entry : log.entries()) {
        text += entry.time;
        text += ' ';
        text += entry.message;
        text += '\n';
    }
    return text;
}

Rgb entry_color(EntryKind kind) {
    switch (kind) {
        case EntryKind::Info: return palette::TextMain;
        case EntryKind::Success: return palette::SuccessGreen;
        case EntryKind::Warning: return palette::WarningAmber;
        case EntryKind::Error: return palette::DangerRed;
    }
    return palette::TextMain;
}

void draw_activity_page(PageContext& context) {
    page_header(ACTIVITY_TITLE, ACTIVITY_SUBTITLE);
    if (plain_button(COPY_TO_CLIPBOARD_LABEL)) {
        ImGui::SetClipboardText(activity_clipboard_text(context.log).c_str());
    }
    ImGui::SameLine();
    if (plain_button(OPEN_LOG_FOLDER_LABEL)) context.requests.open_log_folder = true;
    ImGui::SameLine();
    if (plain_button(CLEAR_LOG_LABEL)) context.log = ActivityLog{};
    space(6);

    FrameStyle style;
    style.fill = color(10, 13, 21);
    style.stroke = color(palette::Border);
    style.rounding = 10;
    style.padding = ImVec2(12, 12);
    style.min_height = 300;
    Frame frame(style);
    ImFont* mono = font(FontFace::Mono, MONO_SIZE);
    for (const ActivityEntry& entry : context.log.entries()) {
        ImGui::PushFont(mono);
        ImGui::PushStyleColor(ImGuiCol_Text, color(palette::TextDim));
        ImGui::TextUnformatted(entry.time.c_str(), entry.time.c_str() + entry.time.size());
        ImGui::PopStyleColor();
        ImGui::PopFont();
        ImGui::SameLine();
        wrapped_label(entry.message, FontFace::Regular, BODY_SIZE, entry_color(entry.kind));
    }
}

}  // namespace qm
