#pragma once
// The application's command line: "--page", "--size", "--screenshot", "--source", "--target",
// "--help", "--check-windows".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct WindowSize {
    float width = 0;
    float height = 0;
};

struct StartOptions {
    std::optional<std::string> page;        // first page's name, compared exactly by the window
    std::optional<WindowSize> size;         // initial inner size; absent: the default
    std::optional<std::string> screenshot;  // file to capture the window into, then close
    std::optional<std::uint32_t> source;    // disk to preselect as the copy source
    std::optional<std::uint32_t> target;    // disk to preselect as the copy target (needs source)
    bool help = false;                      // "--help", "-h" or "/?" anywhere: print the options
    bool check_windows = false;             // "--check-windows" anywhere: report, no window
};

// Reads the options from the arguments after the program name. Each option is found by the first
// argument equal to its name and takes the argument after it; a name without a value after it, or
// with a value that does not parse, counts as absent.
StartOptions parse_start_options(const std::vector<std::string>& args);

// The largest window extent taken from the command line, in logical points. The window's size is
// an integer in pixels after the monitor's scale; anything larger could not be one.
inline constexpr float MAX_WINDOW_EXTENT = 32767.0f;

// "800x600": split at the first letter x, both halves decimal numbers. Sizes that are not finite,
// not positive or larger than MAX_WINDOW_EXTENT are refused, so that the window always gets a
// usable size.
std::optional<WindowSize> parse_window_size(std::string_view text);

// An unsigned 32-bit decimal number with an optional leading "+".
std::optional<std::uint32_t> parse_disk_number(std::string_view text);

}  // namespace qm
