#pragma once
// PowerShell writes its errors as CLIXML when its standard error is redirected and the script came
// with -EncodedCommand:
//   #< CLIXML
//   <Objs Version="1.1.0.1" xmlns="..."><S S="Error">Get-Disk : Access denied_x000D__x000A_</S>...
// Shown raw, that is unreadable; these functions take the messages out.
#include <string>
#include <string_view>

namespace qm {

// The readable text of a standard error stream: the contents of every <S S="Error"> element of a
// CLIXML block joined together, with XML entities and PowerShell's _xHHHH_ escapes decoded and
// terminal colour sequences removed; text outside the block is kept as it is. A stream without
// CLIXML is returned unchanged.
std::string readable_error_text(std::string_view stderr_text);

// PowerShell's _xHHHH_ escapes (UTF-16 code units, surrogate pairs as two escapes) decoded.
std::string decode_powershell_escapes(std::string_view text);

}  // namespace qm
