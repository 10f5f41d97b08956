// Conversions between UTF-16 and 8-bit code pages, in one place and bounded.
#pragma once
#include <string>
#include <string_view>

namespace win {

// UTF-16 to the given code page (CP_ACP by default); unmappable characters
// become the code page's default character.
std::string toAnsi(std::wstring_view text, unsigned codePage = 0 /*CP_ACP*/);
std::wstring fromAnsi(std::string_view text, unsigned codePage = 0 /*CP_ACP*/);
std::string toUtf8(std::wstring_view text);
std::wstring fromUtf8(std::string_view text);

// Text of a system error code, without the trailing line break.
std::wstring systemErrorText(unsigned long code);
// A code for a person and a log: decimal, hexadecimal and the system's text for it.
std::wstring codeWithText(unsigned long code);

}  // namespace win
