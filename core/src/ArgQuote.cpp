// One argument of a Windows command line, quoted so the platform's parser reads it back unchanged.
#include "core/ArgQuote.h"

namespace core {

std::wstring QuoteArgument(std::wstring_view argument) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

bool IsPassableArgument(std::wstring_view value) {
    for (wchar_t c : value)
        if (c == L'"' || c < L' ' || c == 0x7F) return false;
    return true;
}

}  // namespace core
