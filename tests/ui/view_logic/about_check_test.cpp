// "Check this PC": reading the check script's lines, the report a user copies, and the card's view.
#include <gtest/gtest.h>

#include "backend/channel.h"
#include "backend/windows_check.h"
#include "pages/about_check.h"

namespace qm {
namespace {

const char* const CHECK_OUTPUT =
    "WINDOWS\tWindows 10 Pro\tProfessional\t22H2\t10.0.19045.3803\r\n"
    "POWERSHELL\t5.1.19041.3803\tDesktop\r\n"
    "ADMIN\tno\r\n"
    "STORAGE\tyes\r\n"
    "a line the check does not know\r\n"
    "NEED\tCopy a disk\tGet-Partition\tyes\r\n"
    "NEED\tCopy a disk\tdiskpart.exe\tno\r\n"
    "NEED\tFormat a partition\tFormat-Volume -FileSystem\tyes\r\n"
    "NEED\tFormat a partition\tdiskpart.exe\tno\r\n";

WindowsCheck lacking_check() {
    WindowsCheck check;
    read_windows_check(CHECK_OUTPUT, check);
    check.disk_count = 5;
    check.listing_seconds = 1.25;
    return check;
}

TEST(WindowsCheck, LinesBecomeFactsAndNeedsInTheirOrder) {
    const WindowsCheck check = lacking_check();
    EXPECT_EQ(check.product, "Windows 10 Pro");
    EXPECT_EQ(check.release, "22H2");
    EXPECT_EQ(check.version, "10.0.19045.3803");
    EXPECT_EQ(check.powershell, "5.1.19041.3803 (Desktop)");
    EXPECT_EQ(check.admin, false);
    EXPECT_EQ(check.storage_loads, true);
    ASSERT_EQ(check.needs.size(), 4u);
    EXPECT_EQ(check.needs[1].kind, "Copy a disk");
    EXPECT_EQ(check.needs[1].what, "diskpart.exe");
    EXPECT_FALSE(check.needs[1].found);
    EXPECT_EQ(checked_kinds(check), (std::vector<std::string>{"Copy a disk", "Format a partition"}));
    EXPECT_EQ(missing_count(check), 2u);
}

TEST(WindowsCheck, ReportListsFactsSummaryAndEveryNeedByKind) {
    EXPECT_EQ(windows_check_report(lacking_check()),
              "Quillmoor 1.01: Check this PC\n"
              "Windows: Windows 10 Pro, 22H2 (10.0.19045.3803)\n"
              "PowerShell: 5.1.19041.3803 (Desktop)\n"
              "Administrator rights: no\n"
              "Storage module: loads\n"
              "Disk listing: works, 5 disks in 1.2 s\n"
              "This Windows lacks 2 things Quillmoor needs.\n"
              "\n"
              "Copy a disk\n"
              "  found    Get-Partition\n"
              "  MISSING  diskpart.exe\n"
              "\n"
              "Format a partition\n"
              "  found    Format-Volume -FileSystem\n"
              "  MISSING  diskpart.exe\n");
}

TEST(WindowsCheck, SummaryAndFactsWhenSomethingElseWentWrong) {
    struct Case {
        const char* name;
        WindowsCheck check;
        std::string summary;
        std::string fact;  // one of the fact lines
    };
    WindowsCheck all_found;
    read_windows_check("NEED\tEject a disk\tGet-Volume\tyes\n", all_found);
    WindowsCheck one_missing;
    read_windows_check("NEED\tEject a disk\tGet-Volume\tno\n", one_missing);
    WindowsCheck no_run;
    no_run.error = "PowerShell could not be started: not found";
    WindowsCheck no_listing = all_found;
    no_listing.listing_error = "Windows did not list any disks.";
    no_listing.listing_seconds = 0.04;
    WindowsCheck no_storage;
    read_windows_check("STORAGE\tno\tThe module could not be loaded.\n", no_storage);
    const Case cases[] = {
        {"all found", all_found, "Everything Quillmoor needs is here.", "Windows: not known"},
        {"one missing", one_missing, "This Windows lacks 1 thing Quillmoor needs.",
         "Administrator rights: not known"},
        {"check failed", no_run, "The check could not run: PowerShell could not be started: not found",
         "PowerShell: not known"},
        {"listing failed", no_listing, "Everything Quillmoor needs is here.",
         "Disk listing: fails after 0.0 s (Windows did not list any disks.)"},
        {"no storage module", no_storage, "Windows did not say what it has.",
         "Storage module: does not load (The module could not be loaded.)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_summary(c.check), c.summary) << c.name;
        const std::vector<std::string> facts = check_fact_lines(c.check);
        EXPECT_NE(std::find(facts.begin(), facts.end(), c.fact), facts.end()) << c.name;
    }
}

TEST(AboutCheckCard, BeforeWhileAndAfterACheck) {
    AboutCheckState state;
    CheckCardView view = check_card_view(state);
    EXPECT_EQ(view.button, "Check this PC");
    EXPECT_TRUE(view.button_enabled);
    EXPECT_EQ(view.status, CHECK_INTRO);
    EXPECT_FALSE(view.can_copy);
    EXPECT_EQ(check_clipboard_text(state), "");

    auto [sender, receiver] = make_channel<WindowsCheck>();
    state.running = std::move(receiver);
    view = check_card_view(state);
    EXPECT_FALSE(view.button_enabled);
    EXPECT_EQ(view.status, "Checking this PC...");
    EXPECT_TRUE(poll_windows_check(state));

    sender.send(lacking_check());
    EXPECT_FALSE(poll_windows_check(state));
    EXPECT_FALSE(state.running);
    view = check_card_view(state);
    EXPECT_EQ(view.button, "Check again");
    EXPECT_TRUE(view.button_enabled);
    EXPECT_EQ(view.tone, CheckTone::Bad);
    EXPECT_EQ(view.status, "This Windows lacks 2 things Quillmoor needs.");
    EXPECT_EQ(view.missing, (std::vector<std::string>{"Copy a disk: diskpart.exe",
                                                      "Format a partition: diskpart.exe"}));
    EXPECT_EQ(view.facts.size(), 5u);
    EXPECT_TRUE(view.can_copy);
    EXPECT_EQ(check_clipboard_text(state), windows_check_report(*state.result));
}

TEST(AboutCheckCard, GoodOnlyWhenNothingIsMissingAndTheListingWorks) {
    AboutCheckState state;
    state.result = WindowsCheck{};
    read_windows_check("STORAGE\tyes\nNEED\tEject a disk\tGet-Volume\tyes\n", *state.result);
    EXPECT_EQ(check_card_view(state).tone, CheckTone::Good);
    EXPECT_TRUE(check_card_view(state).missing.empty());
    state.result->listing_error = "Windows did not list any disks.";
    EXPECT_EQ(check_card_view(state).tone, CheckTone::Bad);
}

}  // namespace
}  // namespace qm
