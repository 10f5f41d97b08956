// Case rules for ASCII texts.
#include "core/AsciiText.h"

namespace core {

std::wstring UpperAscii(std::wstring s) {
    for (auto& c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return s;
}

bool SameTextAscii(const std::wstring& a, const std::wstring& b) { return UpperAscii(a) == UpperAscii(b); }

}  // namespace core
