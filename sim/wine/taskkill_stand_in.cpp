// Stand-in for taskkill.exe inside a Wine prefix, whose own taskkill refuses /T. It takes
// /PID n (repeatable), /T (the process and every descendant) and /F (forcefully), and prints the
// real tool's lines: "SUCCESS: The process with PID n (child process of PID p) has been
// terminated." for each member of a tree, children before their parents; without /F it asks the
// process's windows to close, as the real tool does, and a process without windows can only be
// ended with /F. Exit codes as the real tool's: 0 done, 128 no such process, 1 otherwise.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

void line_to(DWORD which, const std::string& text) {
    const std::string line = text + "\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(which), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
void out(const std::string& text) { line_to(STD_OUTPUT_HANDLE, text); }
void err(const std::string& text) { line_to(STD_ERROR_HANDLE, text); }

// Arguments are echoed in messages; what is not ASCII shows as '?'.
std::string ascii(const std::wstring& text) {
    std::string shown;
    for (wchar_t c : text) shown.push_back(c > 0 && c < 128 ? static_cast<char>(c) : '?');
    return shown;
}

int usage_error(const std::string& text) {
    err(text);
    err("Type \"TASKKILL /?\" for usage.");
    return 1;
}

std::uint64_t creation_time(DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    std::uint64_t t = 0;
    if (GetProcessTimes(h, &created, &exited, &kernel, &user))
        t = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    CloseHandle(h);
    return t;
}

// Every running process with its parent.
std::map<DWORD, DWORD> parents() {
    std::map<DWORD, DWORD> table;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return table;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry))
        table[entry.th32ProcessID] = entry.th32ParentProcessID;
    CloseHandle(snap);
    return table;
}

// The tree below root, deepest first and root last. A parent id outlives its process and can be
// given to a new one, so a child counts only when it started after the parent it names.
std::vector<DWORD> tree_of(DWORD root, const std::map<DWORD, DWORD>& table) {
    std::vector<DWORD> order{root};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint64_t parent_started = creation_time(order[i]);
        for (const auto& [pid, parent] : table) {
            if (parent != order[i] || pid == root || pid == 0) continue;
            bool seen = false;
            for (DWORD o : order) seen = seen || o == pid;
            if (!seen && creation_time(pid) >= parent_started) order.push_back(pid);
        }
    }
    return {order.rbegin(), order.rend()};
}

struct WindowSearch {
    DWORD pid;
    int closed = 0;
};

BOOL CALLBACK close_window_of(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->pid) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        ++search->closed;
    }
    return TRUE;
}

// Returns the failure reason, or an empty text when the process was ended or asked to end.
std::string end_process(DWORD pid, bool force) {
    if (!force) {
        WindowSearch search{pid};
        EnumWindows(close_window_of, reinterpret_cast<LPARAM>(&search));
        return search.closed > 0 ? "" : "This process can only be terminated forcefully (with /F option).";
    }
    HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (!h || !TerminateProcess(h, 1)) {
        if (h) CloseHandle(h);
        return "Access is denied.";
    }
    CloseHandle(h);
    return "";
}

// "process with PID n", with its parent when a tree is ended.
std::string member_name(DWORD pid, DWORD parent, bool tree) {
    std::string name = "process with PID " + std::to_string(pid);
    if (tree) name += " (child process of PID " + std::to_string(parent) + ")";
    return name;
}

int end_one(DWORD pid, bool tree, bool force) {
    const std::map<DWORD, DWORD> table = parents();
    const auto found = table.find(pid);
    if (found == table.end()) {
        err("ERROR: The process \"" + std::to_string(pid) + "\" not found.");
        return 128;
    }
    int rc = 0;
    for (DWORD member : tree ? tree_of(pid, table) : std::vector<DWORD>{pid}) {
        const auto entry = table.find(member);
        const DWORD parent = entry == table.end() ? 0 : entry->second;
        const std::string reason = end_process(member, force);
        const std::string name = member_name(member, parent, tree);
        if (reason.empty()) {
            out(force ? "SUCCESS: The " + name + " has been terminated."
                      : "SUCCESS: Sent termination signal to the " + name + ".");
        } else {
            err("ERROR: The " + name + " could not be terminated.");
            err("Reason: " + reason);
            rc = 1;
        }
    }
    return rc;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> pids;
    bool tree = false, force = false;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        for (wchar_t& c : a) c = static_cast<wchar_t>(towupper(c));
        if (!a.empty() && a[0] == L'-') a[0] = L'/';
        if (a == L"/PID") {
            if (i + 1 >= argc) return usage_error("ERROR: Invalid syntax. Value expected for '/PID'.");
            pids.push_back(argv[++i]);
        } else if (a == L"/T") {
            tree = true;
        } else if (a == L"/F") {
            force = true;
        } else if (a == L"/IM" || a == L"/FI" || a == L"/S" || a == L"/U" || a == L"/P") {
            err("ERROR: The stand-in taskkill supports /PID only.");
            return 1;
        } else {
            return usage_error("ERROR: Invalid argument/option - '" + ascii(argv[i]) + "'.");
        }
    }
    if (pids.empty())
        return usage_error("ERROR: Invalid syntax. Neither /FI nor /PID nor /IM were specified.");
    int rc = 0;
    for (const std::wstring& text : pids) {
        wchar_t* end = nullptr;
        const unsigned long pid = std::wcstoul(text.c_str(), &end, 10);
        int one = 0;
        if (text.empty() || *end != L'\0') {
            err("ERROR: The process \"" + ascii(text) + "\" not found.");
            one = 128;
        } else {
            one = end_one(static_cast<DWORD>(pid), tree, force);
        }
        if (one != 0 && rc == 0) rc = one;
    }
    return rc;
}
