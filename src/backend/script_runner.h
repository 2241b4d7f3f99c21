#pragma once
// The one place that starts PowerShell for a short script whose output the caller waits for, and
// the log folder that holds job files and copy logs.
#include <chrono>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/process.h"

namespace qm {

inline constexpr const char* POWERSHELL_PROGRAM = "powershell.exe";

// The user's temporary folder joined with "Quillmoor"; created (with its parents) on every call,
// ignoring a failure to create it.
std::string log_folder();

// Arguments of a powershell.exe child: the script passed with -EncodedCommand, or a job file
// passed with -File.
std::vector<std::string> capture_arguments(const std::string& script);
std::vector<std::string> job_file_arguments(const std::string& job_path);

// Runs a short script hidden and waits for it without a time limit. Returns its standard output
// (decoded as UTF-8, unchanged otherwise) when it exited with 0 or printed anything that is not
// white space; otherwise the error text taken from its standard error, trimmed (can be empty).
// Blocks the calling thread: call it from a worker thread, or for a script that ends at once.
Result<std::string> run_script_capture(const std::string& script);

// The decision of run_script_capture once the child has ended.
Result<std::string> capture_outcome(const ToolOutput& output);

// Opens a file or folder in the file manager (explorer.exe with the path as its only argument,
// shown). Neither waits nor reports a failure.
void open_in_explorer(const std::string& path);

}  // namespace qm
