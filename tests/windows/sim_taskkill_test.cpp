// The prefix's stand-in taskkill.exe under Wine: /T ends a process and all its descendants, with
// the real tool's lines and exit codes. This program is also its own process tree: started with
// "--sleeper N" it starts one child of itself with N - 1 and sleeps.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/win32/wide.h"

namespace qm {
namespace {

std::string self_path() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return narrow(std::wstring_view(buffer, n));
}

HANDLE start_sleeper(const std::string& program, int depth) {
    std::wstring line = L"\"" + widen(program) + L"\" --sleeper " + std::to_wstring(depth);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi)) {
        return nullptr;
    }
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

std::map<DWORD, DWORD> parent_table() {
    std::map<DWORD, DWORD> parent_of;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e))
        parent_of[e.th32ProcessID] = e.th32ParentProcessID;
    CloseHandle(snap);
    return parent_of;
}

// The processes of a tree that run this program (its console hosts are left out).
std::vector<DWORD> sleepers_in(const std::map<DWORD, DWORD>& tree) {
    const std::string self = self_path();
    const std::wstring name = widen(self.substr(self.find_last_of("\\/") + 1));
    std::vector<DWORD> found;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W e{};
    e.dwSize = sizeof e;
    for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e))
        if (tree.count(e.th32ProcessID) && lstrcmpiW(e.szExeFile, name.c_str()) == 0)
            found.push_back(e.th32ProcessID);
    CloseHandle(snap);
    return found;
}

// Every process below root with its parent, once `depth` sleepers run below it (or what there is
// after 30 s). Console programs have a console host of their own below them, as on Windows, so
// the tree holds more than the sleepers.
std::map<DWORD, DWORD> tree_below(DWORD root, std::size_t depth) {
    std::map<DWORD, DWORD> tree;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        const std::map<DWORD, DWORD> parent_of = parent_table();
        tree.clear();
        std::map<DWORD, int> level{{root, 0}};
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [pid, parent] : parent_of) {
                if (level.count(parent) && !level.count(pid)) {
                    level[pid] = level[parent] + 1;
                    tree[pid] = parent;
                    grew = true;
                }
            }
        }
        if (sleepers_in(tree).size() >= depth) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return tree;
}

std::string ended_line(DWORD pid, DWORD parent) {
    return "SUCCESS: The process with PID " + std::to_string(pid) + " (child process of PID " +
           std::to_string(parent) + ") has been terminated.";
}

bool ends_within(DWORD pid, DWORD ms) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!h) return true;  // already gone
    const bool ended = WaitForSingleObject(h, ms) == WAIT_OBJECT_0;
    CloseHandle(h);
    return ended;
}

ToolOutput taskkill(const std::vector<std::string>& args) {
    Result<ToolOutput> output = start_hidden_tool(TASKKILL_STAND_IN, args);
    EXPECT_TRUE(output) << (output ? "" : output.error());
    return output ? *output : ToolOutput{};
}

// Ends what a failed test left running: sleepers would otherwise hold the test's output open.
struct TreeGuard {
    HANDLE root;
    ~TreeGuard() {
        if (root && WaitForSingleObject(root, 0) != WAIT_OBJECT_0)
            start_hidden_tool(TASKKILL_STAND_IN, {"/T", "/F", "/PID", std::to_string(GetProcessId(root))});
        if (root) CloseHandle(root);
    }
};

TEST(StandInTaskkill, EndsTheWholeTreeChildrenFirst) {
    HANDLE root = start_sleeper(self_path(), 2);
    ASSERT_TRUE(root);
    const TreeGuard guard{root};
    const DWORD root_pid = GetProcessId(root);
    const std::map<DWORD, DWORD> below = tree_below(root_pid, 2);
    ASSERT_GE(below.size(), 2u) << "the sleepers did not start";

    const ToolOutput out = taskkill({"/T", "/F", "/PID", std::to_string(root_pid)});
    EXPECT_EQ(out.exit_code, 0u) << out.err;
    // One line for each member, each after the lines of its children, the root's last.
    std::map<DWORD, std::size_t> at;
    for (const auto& [pid, parent] : below) {
        at[pid] = out.out.find(ended_line(pid, parent) + "\r\n");
        EXPECT_NE(at[pid], std::string::npos) << pid << " is missing in\n" << out.out;
    }
    const std::string last = ended_line(root_pid, GetCurrentProcessId()) + "\r\n";
    EXPECT_EQ(out.out.size() - std::min(out.out.size(), last.size()), out.out.rfind(last)) << out.out;
    for (const auto& [pid, parent] : below) {
        if (parent != root_pid) {
            EXPECT_LT(at[pid], at[parent]) << pid << " after its parent " << parent;
        }
    }
    EXPECT_EQ(WaitForSingleObject(root, 10000), WAIT_OBJECT_0);
    for (const auto& [pid, parent] : below) EXPECT_TRUE(ends_within(pid, 10000)) << pid;
}

TEST(StandInTaskkill, WithoutTreeEndsOnlyTheProcess) {
    HANDLE root = start_sleeper(self_path(), 1);
    ASSERT_TRUE(root);
    const TreeGuard guard{root};
    const DWORD root_pid = GetProcessId(root);
    const std::vector<DWORD> below = sleepers_in(tree_below(root_pid, 1));
    ASSERT_EQ(below.size(), 1u);

    const ToolOutput out = taskkill({"/F", "/PID", std::to_string(root_pid)});
    EXPECT_EQ(out.exit_code, 0u);
    EXPECT_EQ(out.out, "SUCCESS: The process with PID " + std::to_string(root_pid) +
                           " has been terminated.\r\n");
    EXPECT_EQ(WaitForSingleObject(root, 10000), WAIT_OBJECT_0);
    EXPECT_FALSE(ends_within(below[0], 200)) << "its child was ended too";
    taskkill({"/T", "/F", "/PID", std::to_string(below[0])});
    EXPECT_TRUE(ends_within(below[0], 10000));
}

TEST(StandInTaskkill, RefusesAsTheRealToolDoes) {
    HANDLE sleeper = start_sleeper(self_path(), 0);
    ASSERT_TRUE(sleeper);
    const TreeGuard guard{sleeper};
    const std::string pid = std::to_string(GetProcessId(sleeper));
    struct Case {
        std::vector<std::string> args;
        std::uint32_t exit_code;
        std::string err;
    };
    const Case cases[] = {
        {{"/T", "/F", "/PID", "4000000000"}, 128, "ERROR: The process \"4000000000\" not found.\r\n"},
        {{"/F", "/PID", "abc"}, 128, "ERROR: The process \"abc\" not found.\r\n"},
        {{"/F"}, 1,
         "ERROR: Invalid syntax. Neither /FI nor /PID nor /IM were specified.\r\n"
         "Type \"TASKKILL /?\" for usage.\r\n"},
        {{"/F", "/PID"}, 1,
         "ERROR: Invalid syntax. Value expected for '/PID'.\r\nType \"TASKKILL /?\" for usage.\r\n"},
        {{"/X", "/PID", pid}, 1,
         "ERROR: Invalid argument/option - '/X'.\r\nType \"TASKKILL /?\" for usage.\r\n"},
        // A process without windows can only be ended forcefully.
        {{"/PID", pid}, 1,
         "ERROR: The process with PID " + pid + " could not be terminated.\r\n"
         "Reason: This process can only be terminated forcefully (with /F option).\r\n"},
    };
    for (const Case& c : cases) {
        const ToolOutput out = taskkill(c.args);
        EXPECT_EQ(out.exit_code, c.exit_code) << c.args.back();
        EXPECT_EQ(out.err, c.err);
        EXPECT_EQ(out.out, "");
    }
    EXPECT_NE(WaitForSingleObject(sleeper, 0), WAIT_OBJECT_0) << "a refused call ended the process";
    taskkill({"/F", "/PID", pid});
    EXPECT_EQ(WaitForSingleObject(sleeper, 10000), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--sleeper") {
        const int depth = std::atoi(argv[2]);
        if (depth > 0) {
            HANDLE child = qm::start_sleeper(qm::self_path(), depth - 1);
            if (child) CloseHandle(child);
        }
        Sleep(INFINITE);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
