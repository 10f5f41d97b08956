// Case rules for texts that are ASCII by contract: keys, switches,
// parameters, port and device-ID prefixes.
#pragma once
#include <string>

namespace core {

// Only a to z change; every other character stays as it is.
std::wstring UpperAscii(std::wstring s);
// Case-insensitive comparison of ASCII letters.
bool SameTextAscii(const std::wstring& a, const std::wstring& b);

}  // namespace core
