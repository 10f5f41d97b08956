// Names that become one folder of a path: checked before anything is created or deleted there.
#pragma once
#include <string_view>

namespace core {

// True when the name is exactly one ordinary folder name on Windows: not
// empty, not "." or "..", no separator, drive or stream colon, wildcard,
// quote, angle bracket, pipe or control character, no trailing dot or blank,
// and not a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an
// extension, in any case).
bool IsSingleFolderName(std::wstring_view name);

}  // namespace core
