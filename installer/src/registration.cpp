#include "registration.h"

#include "common/powershell_text.h"
#include "common/product.h"
#include "platform/files.h"
#include "setup_tools.h"

namespace qm::setup {

std::string shortcut_command_text(const std::string& app_path, const std::string& install_folder,
                                  bool start_menu, bool desktop) {
    const std::string target = quote_for_powershell(app_path);
    const std::string working = quote_for_powershell(install_folder);
    const std::string icon = quote_for_powershell(app_path + ",0");
    // A failing statement must end the command with a non-zero exit code: otherwise the code
    // reflects only the last shortcut, and a missing Start-menu shortcut goes unreported.
    std::string text = "$ErrorActionPreference = 'Stop'\n";
    text += "$w = New-Object -ComObject WScript.Shell\n";
    text += "function mk($p) { $s = $w.CreateShortcut($p); $s.TargetPath = " + target +
            "; $s.WorkingDirectory = " + working + "; $s.IconLocation = " + icon +
            "; $s.Description = " + quote_for_powershell(PRODUCT_TAGLINE) + "; $s.Save() }\n";
    const std::string link = quote_for_powershell(std::string(PRODUCT_NAME) + ".lnk");
    if (start_menu) text += "mk (Join-Path ([Environment]::GetFolderPath('Programs')) " + link + ")\n";
    if (desktop) text += "mk (Join-Path ([Environment]::GetFolderPath('Desktop')) " + link + ")\n";
    return text;
}

Result<Done> create_shortcuts(const std::string& app_path, const std::string& install_folder,
                              bool start_menu, bool desktop) {
    Result<std::string> out =
        run_powershell(shortcut_command_text(app_path, install_folder, start_menu, desktop));
    if (!out) return fail(out.error());
    return Done{};
}

std::uint64_t estimated_size_kib(std::optional<std::uint64_t> uninstaller_size,
                                 std::uint64_t app_image_size) {
    return (uninstaller_size.value_or(0) + app_image_size) / 1024;
}

std::vector<RegistryValue> installed_app_values(const std::string& install_folder,
                                                const std::string& app_path,
                                                const std::string& uninstaller_path,
                                                std::uint64_t estimated_size) {
    const std::string quoted_uninstaller = "\"" + uninstaller_path + "\"";
    return {
        {"DisplayName", "REG_SZ", PRODUCT_NAME},
        {"DisplayVersion", "REG_SZ", PRODUCT_VERSION},
        {"Publisher", "REG_SZ", PRODUCT_NAME},
        {"DisplayIcon", "REG_SZ", app_path + ",0"},
        {"InstallLocation", "REG_SZ", install_folder},
        {"UninstallString", "REG_SZ", quoted_uninstaller + " /uninstall"},
        {"QuietUninstallString", "REG_SZ", quoted_uninstaller + " /uninstall /S"},
        {"NoModify", "REG_DWORD", "1"},
        {"NoRepair", "REG_DWORD", "1"},
        {"EstimatedSize", "REG_DWORD", std::to_string(estimated_size)},
    };
}

std::vector<std::string> reg_add_arguments(const RegistryValue& value) {
    return {"add", UNINSTALL_KEY, "/v", value.name, "/t", value.type, "/d", value.data, "/f"};
}

bool register_installed_app(const std::string& install_folder, const std::string& app_path,
                            const std::string& uninstaller_path, std::uint64_t app_image_size) {
    const std::uint64_t size = estimated_size_kib(file_size(uninstaller_path), app_image_size);
    for (const RegistryValue& value :
         installed_app_values(install_folder, app_path, uninstaller_path, size)) {
        if (!run_reg(reg_add_arguments(value))) return false;
    }
    return true;
}

}  // namespace qm::setup
