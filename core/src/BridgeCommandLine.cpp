// Command line of the 64-bit bridge.
#include "core/BridgeCommandLine.h"

#include "core/AsciiText.h"

#include <limits>

namespace core {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

enum class Switch { None, Dll, Handle, Inf, HWID, FindHWID };

// Compares the whole token in upper case, so "/dll" and "/Dll" both give Switch::Dll. A token that
// matches no entry gives None, and ParseBridgeCommandLine then drops the values that follow it.
Switch SwitchOf(const std::wstring& token) {
    static const struct { const wchar_t* name; Switch value; } known[] = {
        {L"/DLL", Switch::Dll}, {L"/HANDLE", Switch::Handle}, {L"/INF", Switch::Inf},
        {L"/HWID", Switch::HWID}, {L"/FINDHWID", Switch::FindHWID},
    };
    const std::wstring upper = UpperAscii(token);
    for (const auto& k : known)
        if (upper == k.name) return k.value;
    return Switch::None;
}

}  // namespace

// Quotes only toggle whether blanks separate, and are themselves dropped, so a"b c"d is the single
// token ab cd. A pair of quotes alone gives an empty token, an unclosed quote runs to the end of
// the line, and a backslash is an ordinary character.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
    std::vector<std::wstring> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i >= line.size()) break;
        std::wstring token;
        bool quoted = false;
        for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
            if (line[i] == L'"')
                quoted = !quoted;
            else
                token.push_back(line[i]);
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Reads up to the first character that is not a digit: "12ab" gives 12, and a text without digits
// gives 0. Values out of range saturate, so "-2147483649" gives -2147483648.
int32_t ParseLeadingInt32(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // Accumulate the magnitude in 64 bits and stop growing once it is past any 32-bit value.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Clamping after every digit keeps the next multiplication by ten far inside 64 bits,
        // however long the text is.
        if (value > limit) value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

BridgeCommandLine ParseBridgeCommandLine(const std::vector<std::wstring>& tokens) {
    BridgeCommandLine c;
    Switch current = Switch::None;
    for (const auto& token : tokens) {
        // A switch stays current until the next token that starts with "/", so of several values
        // after one switch the last wins. An empty token counts as a value and clears the field.
        if (!token.empty() && token[0] == L'/') {
            current = SwitchOf(token);
            continue;
        }
        switch (current) {
        case Switch::None: break;
        case Switch::Dll: c.dll = token; break;
        case Switch::Inf: c.inf = token; break;
        case Switch::HWID: c.hwid = token; break;
        case Switch::FindHWID: c.findHwid = token; break;
        // A negative number wraps to its unsigned bit pattern: "-1" is stored as 0xFFFFFFFF.
        case Switch::Handle: c.handle = static_cast<uint32_t>(ParseLeadingInt32(token)); break;
        }
    }
    return c;
}

}  // namespace core
