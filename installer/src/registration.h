#pragma once
// The last two steps of an install: the Start-menu and desktop shortcuts (a PowerShell command
// using WScript.Shell) and the installed-apps entry (ten values written with reg.exe).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace qm::setup {

// The PowerShell command that makes the chosen shortcuts, one line feed after every line.
std::string shortcut_command_text(const std::string& app_path, const std::string& install_folder,
                                  bool start_menu, bool desktop);

// Runs the shortcut command. On failure PowerShell's error text (or the start error).
Result<Done> create_shortcuts(const std::string& app_path, const std::string& install_folder,
                              bool start_menu, bool desktop);

// The size in KiB the installed-apps list shows: uninstaller plus application image. When the
// uninstaller's size is unknown, the image alone.
std::uint64_t estimated_size_kib(std::optional<std::uint64_t> uninstaller_size,
                                 std::uint64_t app_image_size);

struct RegistryValue {
    std::string name;
    std::string type;  // "REG_SZ" or "REG_DWORD"
    std::string data;  // DWORDs as decimal text
};

// The ten values of the installed-apps entry, in the order they are written.
std::vector<RegistryValue> installed_app_values(const std::string& install_folder,
                                                const std::string& app_path,
                                                const std::string& uninstaller_path,
                                                std::uint64_t estimated_size);

// The reg.exe arguments that write one value, creating the key and overwriting without asking.
std::vector<std::string> reg_add_arguments(const RegistryValue& value);

// Writes the entry, stopping at the first value reg.exe does not accept.
bool register_installed_app(const std::string& install_folder, const std::string& app_path,
                            const std::string& uninstaller_path, std::uint64_t app_image_size);

}  // namespace qm::setup
