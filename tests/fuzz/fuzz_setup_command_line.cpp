// The setup's command line, as Windows hands it over whole: any text gives options without a
// fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "setup_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qm::setup::parse_setup_command_line(text);
    return 0;
}
