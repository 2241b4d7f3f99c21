#pragma once
// Product constants shared by the application and the setup program.

namespace qm {

inline constexpr const char* PRODUCT_NAME = "Quillmoor";
inline constexpr const char* PRODUCT_VERSION = "1.01";
inline constexpr const char* PRODUCT_TAGLINE = "Copy, manage and boot your disks";
inline constexpr const char* APP_EXE_NAME = "Quillmoor.exe";
inline constexpr const char* UNINSTALLER_NAME = "uninstall.exe";
// The command-line program, installed beside the application.
inline constexpr const char* CLI_EXE_NAME = "quillmoor-cli.exe";
inline constexpr const char* UNINSTALL_KEY =
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillmoor";

}  // namespace qm
