// The texts and states of the window's frame, the typed-word rule, the activity clipboard text,
// page names, window options and the screenshot clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "app/screenshot_mode.h"
#include "app/window_options.h"
#include "app/command_line.h"
#include "app/window_view.h"
#include "pages/activity_page.h"
#include "pages/page.h"
#include "ui/confirmation.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(ElapsedText, MinutesAndSecondsWithoutHours) {
    struct Case {
        Clock::duration elapsed;
        const char* text;
    };
    const Case cases[] = {
        {0s, "00:00"},          {59s, "00:59"},          {60s, "01:00"},
        {75min, "75:00"},       {100min + 5s, "100:05"}, {1999ms, "00:01"},
        {-3s, "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(elapsed_text(c.elapsed), c.text) << c.text;
    }
}

TEST(ProgressText, WholePercentClamped) {
    EXPECT_EQ(progress_text(0.125f), "12%");
    EXPECT_EQ(progress_text(0.0f), "0%");
    EXPECT_EQ(progress_text(0.999f), "99%");
    EXPECT_EQ(progress_text(0.5f), "50%");
    EXPECT_EQ(progress_text(1.0f), "100%");
    EXPECT_EQ(progress_text(1.7f), "100%");
    EXPECT_EQ(progress_text(-0.2f), "0%");
    EXPECT_EQ(progress_text(std::nanf("")), "0%");
}

OperationState operation(const char* title) {
    OperationState op;
    op.title = title;
    op.started_at = Clock::now();
    return op;
}

TEST(StatusView, FiveStates) {
    const auto now = Clock::now();
    const std::optional<std::string> no_error;
    const std::optional<std::string> error = std::string("Windows did not list any disks.");

    StatusView ready = status_view(false, no_error, nullptr, now);
    EXPECT_EQ(ready.kind, StatusKind::Ready);
    EXPECT_EQ(ready.text, "Ready");

    // A running listing wins over an old error.
    StatusView listing = status_view(true, error, nullptr, now);
    EXPECT_EQ(listing.kind, StatusKind::Listing);
    EXPECT_EQ(listing.text, "Listing the connected disks...");

    StatusView failed = status_view(false, error, nullptr, now);
    EXPECT_EQ(failed.kind, StatusKind::ListingError);
    EXPECT_EQ(failed.text, "Windows did not list any disks.");

    OperationState running = operation("Copying disk 0 to disk 3");
    running.started_at = now - 75min;
    running.step_text = "Copying the files";
    StatusView run = status_view(true, error, &running, now);
    EXPECT_EQ(run.kind, StatusKind::Running);
    EXPECT_EQ(run.text, "Copying disk 0 to disk 3");
    EXPECT_EQ(run.step, "Copying the files");
    EXPECT_EQ(run.elapsed, "75:00");
    EXPECT_FALSE(run.progress.has_value());  // unknown: the bar is animated
    EXPECT_EQ(run.time_left, "");
    for (int s = 40; s >= 0; s -= 5) {
        running.progress_history.push_back({now - std::chrono::seconds(s), 0.5f - s * 0.001f});
    }
    EXPECT_EQ(status_view(false, no_error, &running, now).time_left, "about 8 minutes left");
    running.progress = 1.4f;
    EXPECT_EQ(status_view(false, no_error, &running, now).progress, 1.0f);

    OperationState done = operation("Erasing disk 2");
    done.result = OperationResult{false, "The operation was cancelled."};
    StatusView finished = status_view(false, no_error, &done, now);
    EXPECT_EQ(finished.kind, StatusKind::Finished);
    EXPECT_EQ(finished.text, "Erasing disk 2: The operation was cancelled.");
    EXPECT_FALSE(finished.success);
    EXPECT_FALSE(finished.view_log_file);  // no log file reported
    done.log_file = "C:\\Temp\\Quillmoor\\copy.log";
    done.result->success = true;
    finished = status_view(false, no_error, &done, now);
    EXPECT_TRUE(finished.success);
    EXPECT_TRUE(finished.view_log_file);
}

TEST(StatusView, FinishedButtonsWaitBeforeTakingClicks) {
    const auto now = Clock::now();
    struct Case {
        std::optional<std::chrono::milliseconds> since_finished;
        bool take_clicks;
    };
    const Case cases[] = {
        {0ms, false},     // the frame the result arrived: Cancel was right here
        {500ms, false},   // the second click of a double-click on Cancel
        {749ms, false},
        {750ms, true},
        {5000ms, true},
        {std::nullopt, true},  // a result without a finish time is never held back
    };
    for (const Case& c : cases) {
        OperationState done = operation("Erasing disk 2");
        done.result = OperationResult{true, "Disk 2 was erased."};
        if (c.since_finished) done.finished_at = now - *c.since_finished;
        EXPECT_EQ(status_view(false, std::nullopt, &done, now).buttons_take_clicks, c.take_clicks)
            << (c.since_finished ? c.since_finished->count() : -1);
    }
}

TEST(TopBarView, ReloadAndAdministratorArea) {
    TopBarView idle = top_bar_view(false, false, std::nullopt);
    EXPECT_EQ(idle.reload_label, "  Refresh");
    EXPECT_TRUE(idle.reload_enabled);
    EXPECT_EQ(idle.admin, AdminArea::Hidden);  // nothing before the first listing

    TopBarView listing = top_bar_view(true, false, true);
    EXPECT_EQ(listing.reload_label, "  Refreshing...");
    EXPECT_FALSE(listing.reload_enabled);
    EXPECT_EQ(listing.admin, AdminArea::Badge);

    TopBarView busy = top_bar_view(false, true, false);
    EXPECT_EQ(busy.reload_label, "  Refresh");
    EXPECT_FALSE(busy.reload_enabled);
    EXPECT_EQ(busy.admin, AdminArea::RestartButton);
}

TEST(NavigationTexts, CountsUseSingularOnlyForOne) {
    EXPECT_EQ(disks_connected_text(0), "0 disks connected");
    EXPECT_EQ(disks_connected_text(1), "1 disk connected");
    EXPECT_EQ(disks_connected_text(5), "5 disks connected");
    EXPECT_EQ(found_disks_text(0), "Found 0 disks.");
    EXPECT_EQ(found_disks_text(1), "Found 1 disk.");
    EXPECT_EQ(found_disks_text(2), "Found 2 disks.");
    EXPECT_EQ(version_text(), "Version 1.01");
}

TEST(NavigationRows, InPageOrder) {
    std::vector<Page> pages;
    for (const NavRow& row : NAV_TOOLS) pages.push_back(row.page);
    for (const NavRow& row : NAV_MORE) pages.push_back(row.page);
    const std::vector<Page> expected = {Page::CopyDisk,    Page::CopyPartition, Page::MakeBootable,
                                        Page::ManageDisks, Page::Activity,      Page::About};
    EXPECT_EQ(pages, expected);
}

TEST(PageFromName, ExactNamesOnly) {
    struct Case {
        std::optional<std::string> name;
        Page page;
    };
    const Case cases[] = {
        {std::nullopt, Page::CopyDisk},   {"partition", Page::CopyPartition},
        {"bootable", Page::MakeBootable}, {"manage", Page::ManageDisks},
        {"activity", Page::Activity},     {"about", Page::About},
        {"About", Page::CopyDisk},        {" about", Page::CopyDisk},
        {"", Page::CopyDisk},             {"disk", Page::CopyDisk},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page_from_name(c.name), c.page) << c.name.value_or("-");
        if (c.name) {
            EXPECT_EQ(is_start_page_name(*c.name), c.page != Page::CopyDisk) << *c.name;
        }
    }
}

TEST(CommandLineAnswer, HelpOrARefusedPageBeforeAnyWindow) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> exit_code;  // none: the window opens
        bool is_error;
        std::string text_part;
    };
    const Case cases[] = {
        {{}, std::nullopt, false, ""},
        {{"--page", "manage"}, std::nullopt, false, ""},
        {{"--page", "About"}, 2, true,
         "There is no page called \"About\". Pages: partition, bootable, manage, activity or "
         "about.\nRun Quillmoor --help to see every option.\n"},
        {{"--page", ""}, 2, true, "There is no page called \"\"."},
        {{"--help"}, 0, false, "Usage: Quillmoor [options]"},
        // Asked for help, the user gets it even with a page name that would be refused.
        {{"--page", "disk", "--help"}, 0, false, "--page <name>"},
        // A --page without a value counts as absent, as ever.
        {{"--page"}, std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args.back());
        const std::optional<CommandLineAnswer> answer =
            answer_without_window(parse_start_options(c.args));
        ASSERT_EQ(answer.has_value(), c.exit_code.has_value());
        if (!answer) continue;
        EXPECT_EQ(answer->exit_code, *c.exit_code);
        EXPECT_EQ(answer->is_error, c.is_error);
        EXPECT_NE(answer->text.find(c.text_part), std::string::npos) << answer->text;
    }
    // The help names every option and every page.
    const std::string help = usage_text();
    for (const char* part : {"--page", "--source", "--target", "--size", "--screenshot", "--help",
                             "partition", "bootable", "manage", "activity", "about"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

TEST(TypedWord, TrimmedAndCaseInsensitive) {
    struct Case {
        const char* typed;
        bool matches;
    };
    const Case cases[] = {
        {"ERASE", true},   {"erase ", true},  {"  Erase\t", true}, {"ERASEE", false},
        {"ERAS", false},   {"E RASE", false}, {"", false},         {"ERASE.", false},
        {"\xC3\x89RASE", false},  // a non-ASCII letter is not folded
    };
    for (const Case& c : cases) EXPECT_EQ(typed_word_matches(c.typed, "ERASE"), c.matches) << c.typed;

    Confirmation confirmation;
    EXPECT_TRUE(confirm_enabled(confirmation));  // no word asked for
    confirmation.typed_word = "DELETE";
    EXPECT_FALSE(confirm_enabled(confirmation));
    confirmation.typed = "delete ";
    EXPECT_TRUE(confirm_enabled(confirmation));
    EXPECT_EQ(typed_word_prompt("FORMAT"), "To confirm, type FORMAT below:");
}

TEST(ActivityClipboard, EveryLineEndsWithALineFeed) {
    ActivityLog log;
    EXPECT_EQ(activity_clipboard_text(log), "");
    log.append({"09:05:01", "Quillmoor started. Listing the connected disks...", EntryKind::Info});
    log.append({"09:05:03", "Found 1 disk.", EntryKind::Success});
    log.append({"09:06:00", "", EntryKind::Warning});
    EXPECT_EQ(activity_clipboard_text(log),
              "09:05:01 Quillmoor started. Listing the connected disks...\n"
              "09:05:03 Found 1 disk.\n"
              "09:06:00 \n");
}

TEST(WindowOptions, TitleAndSizes) {
    WindowOptions fallback = window_options(StartOptions{});
    EXPECT_EQ(fallback.title, "Quillmoor 1.01");
    EXPECT_EQ(fallback.width, 1240);
    EXPECT_EQ(fallback.height, 820);
    EXPECT_EQ(fallback.min_width, 960);
    EXPECT_EQ(fallback.min_height, 620);
    WindowOptions sized = window_options(parse_start_options({"--size", "800x600"}));
    EXPECT_EQ(sized.width, 800);
    EXPECT_EQ(sized.height, 600);
}

TEST(ScreenshotClock, WaitsForTheFirstListingAtMostTwelveSeconds) {
    const auto start = Clock::now();
    ScreenshotClock clock(start);
    using Action = ScreenshotClock::Action;
    // Frames while the first listing runs are not counted, for up to 12 seconds.
    for (int i = 0; i < 500; ++i) EXPECT_EQ(clock.on_frame(true, start + 11s), Action::None);
    EXPECT_EQ(clock.counted_frames(), 0);
    // After 12 seconds they count even though the listing still runs.
    EXPECT_EQ(clock.on_frame(true, start + 12s), Action::None);
    EXPECT_EQ(clock.counted_frames(), 1);
    for (int i = 2; i < 120; ++i) EXPECT_EQ(clock.on_frame(false, start + 13s), Action::None);
    EXPECT_EQ(clock.on_frame(false, start + 13s), Action::Capture);  // the 120th
    EXPECT_EQ(clock.counted_frames(), 120);
    // No image: the window gives up once the counter passes 600.
    for (int i = 121; i <= 600; ++i) EXPECT_EQ(clock.on_frame(false, start + 14s), Action::None);
    EXPECT_EQ(clock.on_frame(false, start + 14s), Action::Close);
}

TEST(ScreenshotClock, CapturesOnceThePictureHasSettledForThreeFrames) {
    const auto start = Clock::now();
    using Action = ScreenshotClock::Action;
    ScreenshotClock clock(start);
    // Settled frames during the first listing do not count.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(clock.on_frame(true, start, true), Action::None);
    // A change in between starts the count again.
    EXPECT_EQ(clock.on_frame(false, start, true), Action::None);
    EXPECT_EQ(clock.on_frame(false, start, true), Action::None);
    EXPECT_EQ(clock.on_frame(false, start, false), Action::None);
    EXPECT_EQ(clock.on_frame(false, start, true), Action::None);
    EXPECT_EQ(clock.on_frame(false, start, true), Action::None);
    EXPECT_EQ(clock.on_frame(false, start, true), Action::Capture);
    EXPECT_EQ(clock.counted_frames(), 6);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The status bar shows one line of a message and the whole of it on hover whenever anything is
// cut: more lines, or a line wider than its room (a long finished message used to be clipped
// with no way to read the rest).
TEST(StatusLine, ShowsTheFirstLineAndTheWholeTextWhenCut) {
    const auto width = [](const std::string& t) { return 7.0f * static_cast<float>(t.size()); };
    struct Case {
        const char* what;
        std::string text;
        float room;
        std::string shown;
        std::optional<std::string> tooltip;
    };
    const Case cases[] = {
        {"fits", "Copying disk 0 to disk 3: Done.", 400, "Copying disk 0 to disk 3: Done.", std::nullopt},
        {"wider than its room", "Copying disk 0 to disk 3: Done.", 100, "Copying disk 0 to disk 3: Done.",
         "Copying disk 0 to disk 3: Done."},
        {"more lines", "Failed: access denied\nActivity ID: {1}", 900, "Failed: access denied",
         "Failed: access denied\nActivity ID: {1}"},
        {"CR LF", "A\r\nB", 900, "A", "A\r\nB"},
        {"empty", "", 10, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StatusLine line = status_line(c.text, width, c.room);
        EXPECT_EQ(line.shown, c.shown);
        EXPECT_EQ(line.tooltip, c.tooltip);
    }
}

}  // namespace
}  // namespace qm
