#pragma once
// UTF-8 inside, UTF-16 at the Win32 call.
#include <string>
#include <string_view>

#include "common/text.h"

namespace qm {

inline std::wstring widen(std::string_view text) {
    const std::u16string u = utf8_to_utf16(text);
    return std::wstring(u.begin(), u.end());
}

inline std::string narrow(std::wstring_view text) {
    return utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

}  // namespace qm
