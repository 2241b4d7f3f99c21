// PowerShell's CLIXML error stream and its _xHHHH_ escapes: any bytes decode without a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backend/clixml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qm::readable_error_text(text);
    (void)qm::decode_powershell_escapes(text);
    return 0;
}
