#include <windows.h>

#include <ctime>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/system.h"
#include "platform/win32/wide.h"

namespace qm {

namespace {

class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

bool is_dot_entry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Every entry of the folder but . and .., with its attributes.
template <typename Visit>
DWORD for_each_entry(const std::string& folder, Visit visit) {
    WIN32_FIND_DATAW data{};
    const FindHandle find(FindFirstFileW(widen(join_path(folder, "*")).c_str(), &data));
    if (find.get() == INVALID_HANDLE_VALUE) return GetLastError();
    do {
        if (!is_dot_entry(data.cFileName)) visit(narrow(data.cFileName), data.dwFileAttributes);
    } while (FindNextFileW(find.get(), &data));
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_FILES ? 0 : error;
}

constexpr DWORD NOT_PLAIN = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

}  // namespace

std::vector<std::string> files_in_folder(const std::string& folder) {
    std::vector<std::string> names;
    for_each_entry(folder, [&names](std::string name, DWORD attributes) {
        if (!(attributes & NOT_PLAIN)) names.push_back(std::move(name));
    });
    return names;
}

std::optional<std::string> read_small_file(const std::string& path, std::size_t limit) {
    const std::wstring wpath = widen(path);
    const DWORD attributes = GetFileAttributesW(wpath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & NOT_PLAIN)) return std::nullopt;
    const HANDLE h = CreateFileW(wpath.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> content;
    LARGE_INTEGER length{};
    if (GetFileSizeEx(h, &length) && static_cast<std::uint64_t>(length.QuadPart) <= limit) {
        std::string data;
        char buffer[65536];
        while (true) {
            DWORD got = 0;
            if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) break;
            if (got == 0) {
                content = std::move(data);
                break;
            }
            data.append(buffer, got);
            if (data.size() > limit) break;  // the file grew while it was read
        }
    }
    CloseHandle(h);
    return content;
}

Result<Done> remove_folder_tree(const std::string& folder) {
    const std::wstring wfolder = widen(folder);
    const DWORD attributes = GetFileAttributesW(wfolder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Done{};
        return fail(system_error_text(static_cast<int>(error)));
    }
    // A junction or directory link is removed as the link: RemoveDirectory never enters it.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        std::vector<std::string> names;
        const DWORD error = for_each_entry(folder, [&names](std::string name, DWORD) {
            names.push_back(std::move(name));
        });
        if (error != 0) return fail(system_error_text(static_cast<int>(error)));
        for (const std::string& name : names) {
            if (Result<Done> r = remove_folder_tree(join_path(folder, name)); !r) return r;
        }
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!RemoveDirectoryW(wfolder.c_str())) return fail(last_system_error_text());
        return Done{};
    }
    if (const int error = delete_file(folder)) return fail(system_error_text(error));
    return Done{};
}

int local_utc_offset_minutes(std::int64_t unix_time) {
    const __time64_t t = unix_time;
    std::tm local{};
    if (_localtime64_s(&local, &t) != 0) return 0;
    // The local broken-down time read back as if it were UTC is ahead by the offset.
    const __time64_t as_utc = _mkgmtime64(&local);
    if (as_utc == -1) return 0;
    return static_cast<int>((as_utc - t) / 60);
}

}  // namespace qm
