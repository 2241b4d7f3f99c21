#include "backend/start_options.h"

#include <charconv>
#include <cmath>

namespace qm {
namespace {

std::optional<std::string> value_of(const std::vector<std::string>& args, std::string_view name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != name) continue;
        // Only the first occurrence counts, even when it is the last argument.
        if (i + 1 < args.size()) return args[i + 1];
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<float> parse_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<WindowSize> parse_window_size(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const std::optional<float> width = parse_decimal(text.substr(0, x));
    const std::optional<float> height = parse_decimal(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    const auto usable = [](float v) { return std::isfinite(v) && v > 0 && v <= MAX_WINDOW_EXTENT; };
    if (!usable(*width) || !usable(*height)) return std::nullopt;
    return WindowSize{*width, *height};
}

std::optional<std::uint32_t> parse_disk_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

StartOptions parse_start_options(const std::vector<std::string>& args) {
    StartOptions options;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h" || arg == "/?") options.help = true;
        if (arg == "--check-windows") options.check_windows = true;
    }
    options.page = value_of(args, "--page");
    options.screenshot = value_of(args, "--screenshot");
    if (std::optional<std::string> size = value_of(args, "--size")) {
        options.size = parse_window_size(*size);
    }
    if (std::optional<std::string> source = value_of(args, "--source")) {
        options.source = parse_disk_number(*source);
    }
    if (options.source) {
        if (std::optional<std::string> target = value_of(args, "--target")) {
            options.target = parse_disk_number(*target);
        }
    }
    return options;
}

}  // namespace qm
