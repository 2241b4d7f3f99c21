#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "platform/folders.h"
#include "platform/system.h"

namespace qm {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

std::vector<std::string> files_in_folder(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (is_dot_entry(entry->d_name)) continue;
        struct stat st {};
        // lstat: a link is not a plain file, whatever it points to.
        if (::lstat(join_path(folder, entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            names.emplace_back(entry->d_name);
        }
    }
    return names;
}

std::optional<std::string> read_small_file(const std::string& path, std::size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> content;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= limit) {
        std::string data;
        char buffer[65536];
        while (true) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) content = std::move(data);
                break;
            }
            data.append(buffer, static_cast<std::size_t>(n));
            // The file grew while it was read.
            if (data.size() > limit) break;
        }
    }
    ::close(fd);
    return content;
}

Result<Done> remove_folder_tree(const std::string& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT) return Done{};
        return fail(last_system_error_text());
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(folder.c_str()) != 0) return fail(last_system_error_text());
        return Done{};
    }
    std::vector<std::string> names;
    {
        const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
        if (!dir) return fail(last_system_error_text());
        while (const dirent* entry = ::readdir(dir.get())) {
            if (!is_dot_entry(entry->d_name)) names.emplace_back(entry->d_name);
        }
    }
    for (const std::string& name : names) {
        if (Result<Done> r = remove_folder_tree(join_path(folder, name)); !r) return r;
    }
    if (::rmdir(folder.c_str()) != 0) return fail(last_system_error_text());
    return Done{};
}

int local_utc_offset_minutes(std::int64_t unix_time) {
    const std::time_t t = static_cast<std::time_t>(unix_time);
    std::tm local {};
    if (!::localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace qm
