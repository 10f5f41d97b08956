// Number and boolean reading on top of an INI source.
#include "core/ProfileSource.h"

#include <cstdint>

namespace core {

// Turns the text an IProfileSource returns into numbers and booleans, with the caller's default
// for text that is not wholly a number. ReadIniBool builds on ReadIniInteger, which hands the
// string to ParseIniInteger, and that trims it with TrimBlanks first.
std::wstring TrimBlanks(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
    while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t')) --e;
    return s.substr(b, e - b);
}

int ParseIniInteger(const std::wstring& textIn, int def) {
    const std::wstring text = TrimBlanks(textIn);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    bool hex = false;
    if (i < text.size() && text[i] == L'$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, a lone sign and a bare $ or 0x have no digits and end here.
    if (i >= text.size()) return def;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = static_cast<unsigned>(c - L'0');
        else if (hex && c >= L'a' && c <= L'f') digit = static_cast<unsigned>(c - L'a' + 10);
        else if (hex && c >= L'A' && c <= L'F') digit = static_cast<unsigned>(c - L'A' + 10);
        else return def;
        // The limit is tested after each digit, so the 64-bit value cannot overflow however long
        // the text is.
        value = value * (hex ? 16 : 10) + digit;
        // Hexadecimal may use all 32 bits ($FFFFFFFF is -1); decimal must fit a signed 32-bit number.
        if (value > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return def;
    }
    if (hex) {
        const auto bits = static_cast<uint32_t>(value);
        const auto v = static_cast<int32_t>(bits);
        // Negated as unsigned, so that -$80000000 does not overflow; -$FFFFFFFF gives 1.
        return negative ? static_cast<int>(0 - static_cast<uint32_t>(v)) : v;
    }
    // The loop lets 2147483648 through for the sake of -2147483648; without the minus it is
    // refused here.
    if (!negative && value > 0x7FFFFFFFull) return def;
    return negative ? static_cast<int>(-static_cast<int64_t>(value)) : static_cast<int>(value);
}

int ReadIniInteger(IProfileSource& ini, const std::wstring& section, const std::wstring& key, int def) {
    return ParseIniInteger(ini.ReadString(section, key, L""), def);
}

// Any number but 0 is true; a word such as yes gives the default.
bool ReadIniBool(IProfileSource& ini, const std::wstring& section, const std::wstring& key, bool def) {
    return ReadIniInteger(ini, section, key, def ? 1 : 0) != 0;
}

}  // namespace core
