#include "install.h"

#include <vector>

#include "common/product.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/system.h"
#include "registration.h"
#include "setup_folders.h"

namespace qm::setup {

namespace {

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        const bool separator = c == '/' || (path_separator() == '\\' && c == '\\');
        if (separator) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

std::string default_install_folder() {
    return default_install_folder_from(get_env("LOCALAPPDATA"));
}

bool same_path(const std::string& a, const std::string& b) {
    const bool a_rooted = !a.empty() && (a[0] == '/' || a[0] == path_separator());
    const bool b_rooted = !b.empty() && (b[0] == '/' || b[0] == path_separator());
    if (a_rooted != b_rooted) return false;
    const std::vector<std::string> x = components(a);
    const std::vector<std::string> y = components(b);
    if (x.size() != y.size()) return false;
    const bool fold_case = path_separator() == '\\';
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (fold_case ? !ascii_iequals(x[i], y[i]) : x[i] != y[i]) return false;
    }
    return true;
}

bool is_absolute_folder(const std::string& folder) {
    if (path_separator() != '\\') return !folder.empty() && folder[0] == '/';
    const auto sep = [](char c) { return c == '\\' || c == '/'; };
    const bool drive = folder.size() >= 3 &&
                       ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z')) &&
                       folder[1] == ':' && sep(folder[2]);
    const bool unc = folder.size() >= 3 && sep(folder[0]) && sep(folder[1]) && !sep(folder[2]);
    return drive || unc;
}

std::string not_absolute_message(const std::string& folder) {
    return "The folder \"" + folder +
           "\" is not a full path. Choose a folder that begins with a drive letter, for example "
           "C:\\Apps\\Quillmoor.";
}

namespace {

// Writes one of the carried programs into the folder; the message when it cannot.
std::optional<std::string> write_program(const std::string& path, AppImage image,
                                         const std::string& folder) {
    const int error = write_whole_file(path, image.data(), image.size());
    if (error == 0) return std::nullopt;
    // Access denied on our own file is the only sign we get of a running program.
    if (is_access_denied(error)) {
        return std::string(PRODUCT_NAME) + " seems to be running. Close it and try again.";
    }
    return std::string(PRODUCT_NAME) + " could not be written to " + folder + ": " +
           system_error_text(error);
}

}  // namespace

Result<std::string> install(const std::string& folder, bool start_menu, bool desktop,
                            const SetupImages& images) {
    // A relative folder would land wherever the setup happens to run, and the uninstall command
    // registered for it could never run.
    if (!is_absolute_folder(folder)) return fail(not_absolute_message(folder));
    if (Result<Done> made = create_folders(folder); !made) {
        return fail("The folder " + folder + " could not be created: " + made.error());
    }

    const std::string app_path = join_path(folder, APP_EXE_NAME);
    if (auto failed = write_program(app_path, images.app, folder)) return fail(*failed);
    // A script or a scheduled task running quillmoor-cli holds it open like the window does.
    if (auto failed = write_program(join_path(folder, CLI_EXE_NAME), images.cli, folder)) {
        return fail(*failed);
    }

    Result<std::string> self = current_executable_path();
    if (!self) return fail(self.error());

    const std::string uninstaller_path = join_path(folder, UNINSTALLER_NAME);
    // The installed uninstaller installing into its own folder cannot copy itself onto itself.
    if (!same_path(uninstaller_path, *self) && !same_file(uninstaller_path, *self)) {
        if (const int error = copy_file(*self, uninstaller_path)) {
            return fail("The uninstaller could not be written: " + system_error_text(error));
        }
    }

    if (start_menu || desktop) {
        if (Result<Done> made = create_shortcuts(app_path, folder, start_menu, desktop); !made) {
            return fail("The shortcuts could not be created: " + made.error());
        }
    }

    if (!register_installed_app(folder, app_path, uninstaller_path,
                                images.app.size() + images.cli.size())) {
        return fail(std::string(PRODUCT_NAME) +
                    " was copied, but it could not be added to Installed apps.");
    }
    return app_path;
}

}  // namespace qm::setup
