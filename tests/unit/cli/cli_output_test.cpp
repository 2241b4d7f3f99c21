#include "cli/cli_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qm {
namespace {

TEST(CliOutput, EntriesReadAsTheActivityPageShowsThem) {
    EXPECT_EQ(entry_line({"09:05:01", "Copying disk 1 to disk 3: Finished.", EntryKind::Success}),
              "09:05:01 Copying disk 1 to disk 3: Finished.");
    const auto entry = nlohmann::json::parse(entry_json({"09:05:01", "Can't \"x\"", EntryKind::Warning}));
    EXPECT_EQ(entry, (nlohmann::json{{"event", "log"}, {"time", "09:05:01"}, {"kind", "warning"},
                                     {"text", "Can't \"x\""}}));
}

TEST(CliOutput, EachEventIsOneJsonLine) {
    struct Case {
        RunnerEvent event;
        std::optional<nlohmann::json> expected;
    };
    const std::vector<Case> cases = {
        {StepChanged{"Erasing the target disk..."},
         nlohmann::json{{"event", "step"}, {"text", "Erasing the target disk..."}}},
        {ProgressChanged{0.5f}, nlohmann::json{{"event", "progress"}, {"fraction", 0.5}}},
        {LogFileReported{"C:\\Temp\\Quillmoor\\copy.log"},
         nlohmann::json{{"event", "log_file"}, {"path", "C:\\Temp\\Quillmoor\\copy.log"}}},
        {Finished{false, "The operation was cancelled."},
         nlohmann::json{{"event", "finished"}, {"success", false}, {"message", "The operation was cancelled."}}},
        {LogLine{EntryKind::Info, "printed as its entry"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = event_json(c.event);
        ASSERT_EQ(text.has_value(), c.expected.has_value());
        if (!text) continue;
        EXPECT_EQ(text->find('\n'), std::string::npos);
        EXPECT_EQ(nlohmann::json::parse(*text), *c.expected);
    }
    // Bytes that are not UTF-8 in a job's output do not end the output.
    const std::optional<std::string> bad = event_json(StepChanged{"caf\xE9"});
    ASSERT_TRUE(bad);
    EXPECT_EQ(nlohmann::json::parse(*bad)["text"], "caf\xEF\xBF\xBD");
    EXPECT_EQ(nlohmann::json::parse(exit_json(4)), (nlohmann::json{{"event", "exit"}, {"code", 4}}));
}

TEST(CliOutput, ProgressLineUsesTheStatusBarsPercent) {
    EXPECT_EQ(progress_line(0.0f, "Starting..."), "  0%  Starting...");
    EXPECT_EQ(progress_line(0.425f, "Copying"), " 42%  Copying");
    EXPECT_EQ(progress_line(0.9999f, "Copying"), " 99%  Copying");
    EXPECT_EQ(progress_line(1.0f, "Done"), "100%  Done");
}

}  // namespace
}  // namespace qm
