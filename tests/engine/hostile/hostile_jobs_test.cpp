// Every text a job body takes from the user or from the listing, sent through its builder with
// each hostile text and run on a simulated machine: the text must arrive as data (the stored value
// is exactly the text, or the job refuses it with an ERROR of its own), nothing else may run, and
// every job must end with DONE or ERROR.
#include <functional>

#include "common/text.h"
#include "engine/bootable.h"
#include "engine/compose_job.h"
#include "engine/disk_copy.h"
#include "engine/partition_copy.h"
#include "engine/partition_ops.h"
#include "hostile_batch.h"
#include "hostile_texts.h"
#include "ops_machine.h"

namespace qm::test {
namespace {

using nlohmann::json;

constexpr std::uint64_t MB = 1048576;

// Default machine: disk 0 the Windows disk (C: is partition 3), disk 1 GPT data (D: is
// partition 2), disk 2 a USB stick (E:, partition 1), disk 3 a RAW disk, initialized first here.
constexpr std::uint64_t CREATE_OFFSET = 128 * MB;

const json* disk_of(const json& state, int number) {
    if (!state.contains("disks")) return nullptr;
    for (const json& d : state.at("disks")) {
        if (d.at("Number").get<int>() == number) return &d;
    }
    return nullptr;
}

const json* partition_of(const json& state, int disk, int number) {
    const json* d = disk_of(state, disk);
    if (d == nullptr || d->at("partitions").size() < static_cast<std::size_t>(number)) return nullptr;
    return &d->at("partitions").at(static_cast<std::size_t>(number - 1));
}

std::optional<std::string> volume_field(const json* p, const char* field) {
    if (p == nullptr || p->at("volume").is_null()) return std::nullopt;
    return p->at("volume").at(field).get<std::string>();
}

std::optional<std::string> label_at(const json& state, int disk, int number) {
    return volume_field(partition_of(state, disk, number), "FileSystemLabel");
}

std::optional<std::string> created_label(const json& state) {
    const json* d = disk_of(state, 3);
    if (d == nullptr) return std::nullopt;
    for (const json& p : d->at("partitions")) {
        if (p.at("Offset").get<std::uint64_t>() == CREATE_OFFSET) return volume_field(&p, "FileSystemLabel");
    }
    return std::nullopt;
}

// The language bcdboot was last given: the argument after /l, "" without one, none before any run.
std::optional<std::string> last_boot_language(const json& state) {
    if (!state.contains("records") || !state.at("records").contains("bcdboot")) return std::nullopt;
    const json& runs = state.at("records").at("bcdboot");
    if (runs.empty()) return std::nullopt;
    const json& args = runs.back().at("args");
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "/l") return args[i + 1].get<std::string>();
    }
    return "";
}

// One text parameter of one builder.
struct Parameter {
    std::string name;
    std::function<std::string(const std::string& text)> body;
    // What the machine holds of the parameter afterwards; none when it holds nothing.
    std::function<std::optional<std::string>(const json& state)> stored;
    // The value that must be stored after DONE; by default the text itself.
    std::function<std::string(const std::string& text)> stored_on_done;
    json (*set)(const std::string& text) = nullptr;  // machine change before the job
    bool must_succeed = false;  // the machine was given the same text, so nothing can refuse
    bool error_may_clear = false;  // a refusal may come after the old value was erased
    std::string after;          // a cleanup script file
    std::size_t batch = 0;      // which machine runs it
};

std::string base64_of(const std::string& text) { return base64_encode(text); }

// Messages that show PowerShell read part of a text as code, or choked on it.
bool looks_like_code_failure(const std::string& message) {
    for (const char* sign : {"is not recognized", "Unexpected token", "ParserError", "Missing closing",
                             "missing the terminator", "Missing expression", "ParseException",
                             "Missing argument"}) {
        if (message.find(sign) != std::string::npos) return true;
    }
    return false;
}

std::optional<std::string> style_of_disk_3(const json& state) {
    const json* d = disk_of(state, 3);
    if (d == nullptr) return std::nullopt;
    const std::string style = d->at("PartitionStyle").get<std::string>();
    return style == "RAW" ? "" : style;
}

// A disk copy from the USB stick (disk 2) onto disk 3: one 256 MB row, formatted, not filled.
DiskCopyRequest disk_copy_request() {
    DiskCopyRequest r;
    r.source_disk = 2;
    r.target_disk = 3;
    r.style = "GPT";
    r.bootable = false;
    r.snap = false;
    PlanEntry e;
    e.name = "USB";
    e.fs = "NTFS";
    e.label = "Copy";
    e.role = "data";
    e.offset_mb = 1;
    e.size_mb = 256;
    e.source_number = 1;
    e.copy = false;
    r.plan.push_back(e);
    return r;
}

PartitionCopyRequest partition_copy_request() {
    PartitionCopyRequest r;
    r.source_disk = 2;
    r.source_partition = 1;
    r.dest_disk = 1;
    r.dest_partition = 2;
    r.fs = "NTFS";
    r.label = "Copy";
    r.snap = false;
    return r;
}

class HostileTextsInJobs : public HostileBatch {};

TEST_F(HostileTextsInJobs, ArriveAsDataAndEveryJobEndsWithDoneOrError) {
    // Two machines, each with its own PowerShell, so that the two cores share the work. The USB
    // stick's files are left out: copying them again for every text would only take time.
    const std::string empty_stick =
        "(.disks[] | select(.Number == 2) | .partitions[0].volume.files) = {}";
    std::vector<Batch> batches(2);
    batches[1].machine = make_machine("b", "default", empty_stick);
    batches[0].machine = make_machine("a", "default", empty_stick);
    ASSERT_FALSE(HasFailure());
    const std::string log_folder = (root_ / "logs").string();
    const std::string remove_created = write_script(
        "remove-created.ps1",
        "Get-Partition -DiskNumber 3 | Where-Object { $_.Offset -ge " + std::to_string(CREATE_OFFSET) +
            " } | Remove-Partition -Confirm:$false\n");

    const std::vector<Parameter> parameters = {
        {"format label",
         [](const std::string& t) {
             FormatPartitionRequest r;
             r.disk = 2;
             r.partition = 1;
             r.label = t;
             return format_partition_script(r);
         },
         [](const json& s) { return label_at(s, 2, 1); }},
        {"create label",
         [](const std::string& t) {
             CreatePartitionRequest r;
             r.disk = 3;
             r.offset = CREATE_OFFSET;
             r.use_all_space = false;
             r.size_mb = 64;
             r.label = t;
             return create_partition_script(r);
         },
         created_label, nullptr, nullptr, false, false, remove_created},
        {"update label",
         [](const std::string& t) {
             UpdatePartitionRequest r;
             r.disk = 1;
             r.partition = 2;
             r.new_label = t;
             return update_partition_script(r);
         },
         [](const json& s) { return label_at(s, 1, 2); }},
        {"disk serial number seen",
         [](const std::string& t) {
             PartitionOptionsRequest r;
             r.disk = 1;
             r.partition = 2;
             r.seen.disk.serial = t;
             return partition_options_script(r);
         },
         nullptr, nullptr,
         [](const std::string& t) -> json {
             return {{"disk", 1}, {"partition", 0}, {"field", "SerialNumber"}, {"value", t}};
         },
         true},
        {"disk location seen",
         [](const std::string& t) {
             PartitionOptionsRequest r;
             r.disk = 1;
             r.partition = 2;
             r.seen.disk.location = t;
             return partition_options_script(r);
         },
         nullptr, nullptr,
         [](const std::string& t) -> json {
             return {{"disk", 1}, {"partition", 0}, {"field", "Location"}, {"value", t}};
         },
         true},
        {"partition guid seen",
         [](const std::string& t) {
             PartitionOptionsRequest r;
             r.disk = 1;
             r.partition = 2;
             r.seen.guid = t;
             return partition_options_script(r);
         },
         nullptr, nullptr,
         [](const std::string& t) -> json {
             return {{"disk", 1}, {"partition", 2}, {"field", "Guid"}, {"value", t}};
         },
         true},
        {"boot menu language",
         [](const std::string& t) {
             MakeBootableRequest r;
             r.disk = 0;
             r.partition = 3;
             r.mode = BootMode::Uefi;
             r.create_esp = false;
             r.verify = false;
             r.locale = t;
             return make_bootable_body(r);
         },
         last_boot_language},
        {"partition copy file system",
         [](const std::string& t) {
             PartitionCopyRequest r = partition_copy_request();
             r.fs = t;
             return partition_copy_body(r);
         },
         [](const json& s) { return volume_field(partition_of(s, 1, 2), "FileSystem"); },
         // An empty name leaves the file system to Format-Volume, which makes NTFS.
         [](const std::string& t) { return t.empty() ? std::string("NTFS") : t; }},
        {"partition copy label",
         [](const std::string& t) {
             PartitionCopyRequest r = partition_copy_request();
             r.label = t;
             return partition_copy_body(r);
         },
         [](const json& s) { return label_at(s, 1, 2); }, nullptr, nullptr, false, false, "", 1},
        {"disk copy label",
         [](const std::string& t) {
             DiskCopyRequest r = disk_copy_request();
             r.plan[0].label = t;
             return disk_copy_body(r);
         },
         [](const json& s) { return label_at(s, 3, 1); }, nullptr, nullptr, false, true, "", 1},
        {"disk copy file system",
         [](const std::string& t) {
             DiskCopyRequest r = disk_copy_request();
             r.plan[0].fs = t;
             return disk_copy_body(r);
         },
         [](const json& s) { return volume_field(partition_of(s, 3, 1), "FileSystem"); }, nullptr,
         nullptr, false, true, "", 1},
        {"disk copy role",
         [](const std::string& t) {
             DiskCopyRequest r = disk_copy_request();
             r.plan[0].role = t;
             return disk_copy_body(r);
         },
         // The role only steers the job; the row itself must come out as planned.
         [](const json& s) { return label_at(s, 3, 1); },
         [](const std::string&) { return std::string("Copy"); }, nullptr, false, true, "", 1},
        {"disk copy partition style",
         [](const std::string& t) {
             DiskCopyRequest r = disk_copy_request();
             r.style = t;
             return disk_copy_body(r);
         },
         style_of_disk_3, nullptr, nullptr, false, true, "", 0},
    };

    struct Planned {
        const Parameter* parameter;  // none for the log folder
        const HostileText* text;
    };
    std::vector<std::vector<Planned>> planned(batches.size());
    batches[0].jobs.push_back(
        {compose_job_text(log_folder, "Initialize-Disk -Number 3 -PartitionStyle GPT -Confirm:$false\n"), nullptr, "", {}});
    planned[0].push_back({nullptr, nullptr});
    for (const Parameter& p : parameters) {
        for (const HostileText& t : hostile_texts()) {
            batches[p.batch].jobs.push_back({compose_job_text(log_folder, p.body(t.text)),
                                             p.set ? p.set(t.text) : json(nullptr), p.after, {}});
            planned[p.batch].push_back({&p, &t});
        }
    }
    // The log folder rides on every job: its value comes back as the closing message, in Base64.
    for (const HostileText& t : hostile_texts()) {
        batches[0].jobs.push_back({compose_job_text(t.text, "$script:Done = [Convert]::ToBase64String("
                                                            "[Text.Encoding]::UTF8.GetBytes($LogDir))\n"),
                                   nullptr, "", {}});
        planned[0].push_back({nullptr, &t});
    }

    const std::vector<std::vector<BatchOutcome>> all = run_batches(batches);
    ASSERT_EQ(all.size(), batches.size());
    ASSERT_TRUE(all[0].at(0).final && all[0][0].final->success) << all[0][0].transcript();

    for (std::size_t b = 0; b < batches.size(); ++b) {
        const std::vector<BatchOutcome>& outcomes = all[b];
        ASSERT_EQ(outcomes.size(), planned[b].size());
        for (std::size_t i = 0; i < outcomes.size(); ++i) {
            if (planned[b][i].text == nullptr) continue;
            const BatchOutcome& o = outcomes[i];
            const Parameter* p = planned[b][i].parameter;
            const HostileText& t = *planned[b][i].text;
            SCOPED_TRACE((p ? p->name : std::string("log folder")) + " / " + t.name);
            ASSERT_TRUE(o.ran) << o.transcript();
            EXPECT_FALSE(o.canary) << o.transcript();
            EXPECT_TRUE(o.parse_errors.empty()) << o.transcript();
            ASSERT_TRUE(o.final.has_value()) << "no DONE or ERROR line\n" << o.transcript();
            EXPECT_TRUE(o.final_is_last) << o.transcript();
            if (!o.final->success) {
                EXPECT_FALSE(looks_like_code_failure(o.final->text)) << o.transcript();
            }
            if (p == nullptr) {
                EXPECT_TRUE(o.final->success) << o.transcript();
                EXPECT_EQ(o.final->text, base64_of(t.text)) << o.transcript();
                continue;
            }
            if (p->must_succeed) {
                EXPECT_TRUE(o.final->success) << o.transcript();
            }
            if (!p->stored) continue;
            const std::optional<std::string> now = p->stored(o.state);
            if (o.final->success) {
                const std::string expected = p->stored_on_done ? p->stored_on_done(t.text) : t.text;
                EXPECT_EQ(now, expected) << o.transcript();
                continue;
            }
            // A cleanup script leaves every job to start without the value.
            const std::optional<std::string> before =
                p->after.empty() && i > 0 ? p->stored(outcomes[i - 1].state) : std::nullopt;
            if (!(p->error_may_clear && (!now || now->empty()))) {
                EXPECT_EQ(now, before) << "a refused text changed the stored value\n" << o.transcript();
            }
        }
    }
    EXPECT_FALSE(canary_exists());
}

// The batch runs job files itself. A few of the texts that try hardest to run the canary go
// through the real runner too (powershell.exe -File, the reader threads, the protocol parser).
class HostileTextsThroughTheRunner : public OpsMachine {};

TEST_F(HostileTextsThroughTheRunner, FormatLabelsEndWithDoneOrErrorAndRunNothing) {
    ASSERT_NO_FATAL_FAILURE(make_machine());
    const std::filesystem::path canary = arm_canary(scratch());
    std::size_t sent = 0;
    for (const HostileText& t : hostile_texts()) {
        const std::string name = t.name;
        if (name != "apostrophe then code" && name != "right quote then code" && name != "subexpression" &&
            name != "double quote then code" && name != "here-string double" && name != "crlf" &&
            name != "nul inside" && name != "block comment") {
            continue;
        }
        SCOPED_TRACE(name);
        ++sent;
        const std::optional<std::string> before = label_at(state(), 2, 1);
        FormatPartitionRequest r;
        r.disk = 2;
        r.partition = 1;
        r.label = t.text;
        const JobRun job = run(format_partition_title(r), format_partition_script(r));
        // Without a DONE or ERROR line the runner would have made up one of these.
        EXPECT_NE(job.finished.message, "Finished.") << job.text();
        EXPECT_NE(job.finished.message, "The operation was cancelled.") << job.text();
        EXPECT_FALSE(looks_like_code_failure(job.finished.message)) << job.text();
        EXPECT_EQ(label_at(state(), 2, 1), job.finished.success ? t.text : before) << job.text();
        EXPECT_FALSE(std::filesystem::exists(canary)) << job.text();
    }
    EXPECT_EQ(sent, 8u);
}

}  // namespace
}  // namespace qm::test
