// Stand-in for powershell.exe inside a Wine prefix. Wine has no PowerShell, so this Windows
// program hands its arguments, working folder and environment over a loopback connection to the
// bridge (sim/wine/bridge.py), which runs the stand-in host's PowerShell for the simulated machine,
// and it writes what comes back to its own standard output and error, then ends with the exit
// code. Killing this process closes the connection, and the bridge then ends the PowerShell it ran.
//
// The bridge's port and the token of this test run come from QUILLMOOR_BRIDGE_PORT and
// QUILLMOOR_BRIDGE_TOKEN, which reach every process in the prefix through the environment.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "bridge_wire.h"
#include "platform/win32/wide.h"

namespace {

using qm::narrow;

void say_error(const std::string& text) {
    const std::string line = "powershell.exe (stand-in): " + text + "\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

std::string env(const wchar_t* name) {
    wchar_t buffer[512];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 512);
    return n > 0 && n < 512 ? narrow(std::wstring_view(buffer, n)) : std::string();
}

std::string working_folder() {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(n, L'\0');
    const DWORD got = GetCurrentDirectoryW(n, folder.data());
    folder.resize(got < n ? got : 0);
    return narrow(folder);
}

std::string request(const std::string& token, int argc, wchar_t** argv) {
    std::string out;
    qm::bridge::append_field(out, token);
    qm::bridge::append_field(out, working_folder());
    qm::bridge::append_field(out, std::to_string(argc > 0 ? argc - 1 : 0));
    for (int i = 1; i < argc; ++i) qm::bridge::append_field(out, narrow(argv[i]));
    std::string entries;
    int count = 0;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
            // Entries such as "=C:=C:\folder" hold the per-drive folders, not variables.
            if (*p == L'=') continue;
            qm::bridge::append_field(entries, narrow(p));
            ++count;
        }
        FreeEnvironmentStringsW(block);
    }
    qm::bridge::append_field(out, std::to_string(count));
    return out + entries;
}

bool send_all(SOCKET s, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const int n = send(s, data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool receive_all(SOCKET s, char* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const int n = recv(s, buffer + got, static_cast<int>(size - got), 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// A reader that went away is not our failure: the output is dropped and the run goes on, as a
// real PowerShell's would.
void write_to(DWORD which, const std::string& bytes) {
    DWORD written = 0;
    WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
}

int relay(SOCKET s) {
    std::string payload;
    for (;;) {
        unsigned char head[5];
        if (!receive_all(s, reinterpret_cast<char*>(head), sizeof head)) {
            say_error("the bridge closed the connection before PowerShell ended.");
            return 1;
        }
        const std::uint32_t size = qm::bridge::read_u32(head + 1);
        payload.resize(size);
        if (size > 0 && !receive_all(s, payload.data(), size)) {
            say_error("the bridge closed the connection before PowerShell ended.");
            return 1;
        }
        switch (static_cast<char>(head[0])) {
            case qm::bridge::STDOUT_FRAME: write_to(STD_OUTPUT_HANDLE, payload); break;
            case qm::bridge::STDERR_FRAME: write_to(STD_ERROR_HANDLE, payload); break;
            case qm::bridge::EXIT_FRAME: return static_cast<int>(std::strtol(payload.c_str(), nullptr, 10));
            default: say_error("the bridge sent a frame this stand-in does not know."); return 1;
        }
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::string port = env(L"QUILLMOOR_BRIDGE_PORT");
    const std::string token = env(L"QUILLMOOR_BRIDGE_TOKEN");
    if (port.empty() || token.empty()) {
        say_error("QUILLMOOR_BRIDGE_PORT and QUILLMOOR_BRIDGE_TOKEN are not set; start programs "
                  "with sim/wine-machine.");
        return 1;
    }
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        say_error("Winsock did not start.");
        return 1;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::strtoul(port.c_str(), nullptr, 10)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s == INVALID_SOCKET ||
        connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        say_error("no bridge answers on 127.0.0.1:" + port + ".");
        return 1;
    }
    if (!send_all(s, request(token, argc, argv))) {
        say_error("the request did not reach the bridge.");
        return 1;
    }
    const int code = relay(s);
    closesocket(s);
    WSACleanup();
    return code;
}
