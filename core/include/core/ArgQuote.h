// One argument of a Windows command line, quoted so the platform's parser reads it back unchanged.
#pragma once
#include <string>
#include <string_view>

namespace core {

// The argument between double quotes, with every double quote escaped by a
// backslash and the backslashes before a quote (or before the closing
// quote) doubled, as the C runtime and CommandLineToArgvW expect. A double
// quote inside the argument can therefore never end it and start a switch.
std::wstring QuoteArgument(std::wstring_view argument);

// A value that may go to a program whose own splitting of its command line
// is not known (the system's printer UI) as one quoted argument: it has no
// double quote and no control character, so no splitting rule can read a
// switch or a second argument out of it.
bool IsPassableArgument(std::wstring_view value);

}  // namespace core
