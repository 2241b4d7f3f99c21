#include "backend/windows_check.h"

#include <cstdio>

#include "common/product.h"
#include "common/text.h"

namespace qm {
namespace {

std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

std::string field(const std::vector<std::string_view>& fields, std::size_t i) {
    return i < fields.size() ? std::string(trim(fields[i])) : std::string();
}

std::string yes_no(const std::optional<bool>& value, const char* yes, const char* no) {
    if (!value) return "not known";
    return *value ? yes : no;
}

// "Windows 10 Pro, 22H2 (10.0.19045.3803)"; whatever Windows told.
std::string windows_text(const WindowsCheck& c) {
    std::string text = c.product.empty() ? "not known" : c.product;
    if (!c.release.empty()) text += ", " + c.release;
    if (!c.version.empty()) text += " (" + c.version + ")";
    return text;
}

std::string seconds_text(double seconds) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f s", seconds);
    return buffer;
}

}  // namespace

void read_windows_check(std::string_view output, WindowsCheck& check) {
    for (std::string_view line : split(output, '\n')) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> f = split(line, '\t');
        const std::string key = field(f, 0);
        if (key == "WINDOWS") {
            check.product = field(f, 1);
            check.edition = field(f, 2);
            check.release = field(f, 3);
            check.version = field(f, 4);
        } else if (key == "POWERSHELL") {
            check.powershell = field(f, 1);
            if (!field(f, 2).empty()) check.powershell += " (" + field(f, 2) + ")";
        } else if (key == "ADMIN") {
            check.admin = field(f, 1) == "yes";
        } else if (key == "STORAGE") {
            check.storage_loads = field(f, 1) == "yes";
            check.storage_error = field(f, 2);
        } else if (key == "NEED" && f.size() >= 4) {
            check.needs.push_back({field(f, 1), field(f, 2), field(f, 3) == "yes"});
        }
    }
}

std::vector<std::string> checked_kinds(const WindowsCheck& check) {
    std::vector<std::string> kinds;
    for (const CheckedNeed& n : check.needs) {
        if (kinds.empty() || kinds.back() != n.kind) kinds.push_back(n.kind);
    }
    return kinds;
}

std::size_t missing_count(const WindowsCheck& check) {
    std::size_t count = 0;
    for (const CheckedNeed& n : check.needs) count += n.found ? 0 : 1;
    return count;
}

std::string check_summary(const WindowsCheck& check) {
    if (!check.error.empty()) return "The check could not run: " + check.error;
    if (check.needs.empty()) return "Windows did not say what it has.";
    const std::size_t missing = missing_count(check);
    if (missing == 0) return "Everything Quillmoor needs is here.";
    return "This Windows lacks " + std::to_string(missing) +
           (missing == 1 ? " thing" : " things") + " Quillmoor needs.";
}

std::vector<std::string> check_fact_lines(const WindowsCheck& c) {
    std::vector<std::string> lines;
    lines.push_back("Windows: " + windows_text(c));
    lines.push_back("PowerShell: " + (c.powershell.empty() ? std::string("not known") : c.powershell));
    lines.push_back("Administrator rights: " + yes_no(c.admin, "yes", "no"));
    std::string storage = "Storage module: " + yes_no(c.storage_loads, "loads", "does not load");
    if (c.storage_loads == false && !c.storage_error.empty()) storage += " (" + c.storage_error + ")";
    lines.push_back(storage);
    if (c.listing_error) {
        lines.push_back("Disk listing: fails after " + seconds_text(c.listing_seconds) + " (" +
                        *c.listing_error + ")");
    } else {
        lines.push_back("Disk listing: works, " + std::to_string(c.disk_count) +
                        (c.disk_count == 1 ? " disk in " : " disks in ") +
                        seconds_text(c.listing_seconds));
    }
    return lines;
}

std::string windows_check_report(const WindowsCheck& check) {
    std::string text = std::string(PRODUCT_NAME) + " " + PRODUCT_VERSION + ": Check this PC\n";
    for (const std::string& line : check_fact_lines(check)) text += line + "\n";
    text += check_summary(check) + "\n";
    for (const std::string& kind : checked_kinds(check)) {
        text += "\n" + kind + "\n";
        for (const CheckedNeed& n : check.needs) {
            if (n.kind == kind) text += std::string(n.found ? "  found    " : "  MISSING  ") + n.what + "\n";
        }
    }
    return text;
}

}  // namespace qm
