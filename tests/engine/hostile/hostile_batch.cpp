/*
 * Writes batches of PowerShell job files for simulated machines, runs them, and turns their marked
 * output back into one outcome per job. SetUp gives each test an empty folder under MACHINES_DIR.
 * make_machine creates a machine and its "-jobs" folder and arms the canary. run_batches writes
 * each batch's job files and list.json, starts one powershell.exe per batch on its own thread, and
 * passes each output to read_outcomes. read_outcomes splits that output at @@BEGIN and @@END
 * markers and loads the state file the batch copied after each job.
 */
#include "hostile_batch.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "backend/job_file.h"
#include "fresh_machine.h"
#include "platform/process.h"
#include "platform/system.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool starts_with_text(const std::string& line, const std::string& prefix) {
    // If the line is shorter than the prefix, compare sees only the shorter text and returns
    // nonzero, so short lines simply do not match instead of throwing.
    return line.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

fs::path arm_canary(const fs::path& folder) {
    // Anything that gets to run a command can run this one, from PowerShell or from cmd.
    const fs::path bin = folder / "bin";
    fs::create_directories(bin);
    // The script creates or empties the file that QM_CANARY names, so the file appears only if
    // something actually ran the program.
    write_file(bin / "canary", "#!/bin/sh\n: > \"$QM_CANARY\"\n");
    // owner_all includes the execute bit; without it the PATH lookup could not run the script and
    // the canary would never fire.
    fs::permissions(bin / "canary", fs::perms::owner_all);
    set_env("QM_CANARY", (folder / "canary").string());
    const std::string path = get_env("PATH").value_or("");
    // The check covers the first bin.size()+1 characters, the folder plus ':'. A second
    // make_machine in the same test therefore finds "<root>/bin:..." already at the front and does
    // not add it again.
    if (path.compare(0, bin.string().size() + 1, bin.string() + ":") != 0) {
        set_env("PATH", bin.string() + ":" + path);
    }
    return folder / "canary";
}

std::string BatchOutcome::transcript() const {
    std::string t;
    for (const std::string& l : lines) t += "  " + l + "\n";
    for (const std::string& l : stray) t += "  stray: " + l + "\n";
    for (const std::string& l : parse_errors) t += "  parse error: " + l + "\n";
    if (canary) t += "  the canary ran\n";
    if (!ran) t += "  the batch never finished this job\n";
    return t;
}

void HostileBatch::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(MACHINES_DIR) / (std::string(info->test_suite_name()) + "." + info->name());
    // Clearing the folder drops a canary file or kept state left by an earlier run, which would
    // otherwise be read as this run's result.
    fs::remove_all(root_);
    fs::create_directories(root_);
}

fs::path HostileBatch::make_machine(const std::string& name, const std::string& description,
                                    const std::string& jq_filter) {
    const fs::path machine = root_ / name;
    const std::string made = make_sim_machine(description, machine.string(), jq_filter);
    EXPECT_EQ(made, "");
    fs::create_directories(root_ / (name + "-jobs"));
    // Every machine of one test shares root_/canary, so canary_exists reports a run by any of
    // them.
    canary_ = arm_canary(root_);
    return machine;
}

std::string HostileBatch::write_script(const std::string& name, const std::string& text) const {
    const fs::path path = root_ / name;
    write_file(path, text);
    return path.string();
}

fs::path HostileBatch::keep_path(const Batch& batch, std::size_t job, std::size_t i) const {
    return fs::path(batch.machine.string() + "-jobs") /
           ("kept-" + std::to_string(job) + "-" + std::to_string(i));
}

std::vector<std::vector<BatchOutcome>> HostileBatch::run_batches(const std::vector<Batch>& batches) {
    std::vector<std::vector<std::string>> commands;
    for (const Batch& batch : batches) {
        const fs::path jobs_dir = batch.machine.string() + "-jobs";
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t i = 0; i < batch.jobs.size(); ++i) {
            const BatchJob& job = batch.jobs[i];
            const fs::path file = jobs_dir / ("job-" + std::to_string(i) + ".ps1");
            write_file(file, job_file_content(job.text));
            nlohmann::json entry = {{"file", file.string()}};
            if (!job.set.is_null()) entry["set"] = job.set;
            if (!job.after.empty()) entry["after"] = job.after;
            nlohmann::json keep = nlohmann::json::array();
            // The first keep entry of every job copies state.json to state-<i>.json, the file
            // read_outcomes loads when it reaches that job's @@END.
            keep.push_back({{"from", (batch.machine / "state.json").string()},
                            {"to", (jobs_dir / ("state-" + std::to_string(i) + ".json")).string()}});
            for (std::size_t k = 0; k < job.keep.size(); ++k) {
                keep.push_back({{"from", job.keep[k]}, {"to", keep_path(batch, i, k).string()}});
            }
            entry["keep"] = keep;
            list.push_back(entry);
        }
        const fs::path list_file = jobs_dir / "list.json";
        write_file(list_file, list.dump());
        // The stand-in powershell.exe takes the rest of the machine's environment from this.
        commands.push_back({"QUILLMOOR_SIM_MACHINE=" + batch.machine.string(), "powershell.exe",
                            "-NoProfile", "-NonInteractive", "-File",
                            std::string(HOSTILE_DIR) + "/run_batch.ps1", list_file.string()});
    }

    // The vector is sized before any thread starts, so it never reallocates. Each thread writes
    // only its own slot, and the join below comes before any read.
    std::vector<Result<ToolOutput>> outputs(batches.size(), fail(std::string("not run")));
    std::vector<std::thread> threads;
    for (std::size_t b = 0; b < batches.size(); ++b) {
        threads.emplace_back([&, b] { outputs[b] = start_hidden_tool("env", commands[b]); });
    }
    for (std::thread& t : threads) t.join();

    std::vector<std::vector<BatchOutcome>> all;
    for (std::size_t b = 0; b < batches.size(); ++b) {
        if (!outputs[b]) {
            ADD_FAILURE() << "a batch did not start: " << outputs[b].error();
            // A batch that did not start gets default outcomes with ran false, so each job's
            // ASSERT on ran still reports.
            all.emplace_back(batches[b].jobs.size());
            continue;
        }
        EXPECT_EQ(outputs[b]->err, "") << "the batch itself wrote errors";
        all.push_back(read_outcomes(batches[b], outputs[b]->out));
    }
    return all;
}

std::vector<BatchOutcome> HostileBatch::read_outcomes(const Batch& batch,
                                                      const std::string& output) const {
    std::vector<BatchOutcome> outcomes(batch.jobs.size());
    std::istringstream stream(output);
    std::string line;
    BatchOutcome* current = nullptr;
    JobOutputParser parser;
    std::vector<RunnerEvent> events;
    std::size_t index = 0;
    while (std::getline(stream, line)) {
        // Strips the '\r' of CRLF output, so the markers and the DONE and ERROR comparisons still
        // match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (starts_with_text(line, "@@BEGIN ")) {
            // The index is the text after "@@BEGIN " (8 characters). at() throws if it is not
            // below the job count.
            index = std::stoul(line.substr(8));
            current = &outcomes.at(index);
            // Each job gets a new parser, so unfinished protocol text from the previous job cannot
            // carry into this one.
            parser = JobOutputParser();
            continue;
        }
        // Lines outside a @@BEGIN/@@END pair are dropped.
        if (current == nullptr) continue;
        if (starts_with_text(line, "@@END ")) {
            parser.finish(events);
            current->final = parser.final_message();
            current->ran = true;
            std::ifstream state(fs::path(batch.machine.string() + "-jobs") /
                                ("state-" + std::to_string(index) + ".json"));
            // Passing false turns off exceptions, so bad JSON gives a discarded value instead of
            // aborting the parse of the remaining jobs.
            if (state) current->state = nlohmann::json::parse(state, nullptr, false);
            current = nullptr;
        } else if (starts_with_text(line, "STRAY ")) {
            current->stray.push_back(line.substr(6));
        } else if (starts_with_text(line, "PARSE ")) {
            current->parse_errors.push_back(line.substr(6));
        } else if (line == "CANARY") {
            current->canary = true;
        } else if (!line.empty()) {
            current->lines.push_back(line);
            // This is reset on every non-empty protocol line, so it stays true only when the job's
            // last such line is DONE or ERROR.
            current->final_is_last = starts_with_text(line, "DONE ") ||
                                     starts_with_text(line, "ERROR ") || line == "DONE" ||
                                     line == "ERROR";
            parser.feed(line + "\n", events);
        }
    }
    return outcomes;
}

bool HostileBatch::canary_exists() const { return fs::exists(canary_); }

}  // namespace qm::test
