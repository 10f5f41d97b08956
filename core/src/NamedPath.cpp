// What a path an outside party names stands for before anything opens it.
#include "core/NamedPath.h"

#include <string>

#include "core/AsciiText.h"

namespace core {
namespace {

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && UpperAscii(std::wstring(text.substr(0, prefix.size()))) == prefix;
}

bool IsDriveRoot(std::wstring_view p) {
    return p.size() >= 3 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) && p[1] == L':' &&
           (p[2] == L'\\' || p[2] == L'/');
}

// "\\server\share\..." without the leading separators: is the share one that
// holds pipes or mail slots?
bool IsPipeShare(std::wstring_view serverAndRest) {
    const size_t server = serverAndRest.find_first_of(L"\\/");
    if (server == std::wstring_view::npos) return false;
    std::wstring_view share = serverAndRest.substr(server + 1);
    share = share.substr(0, share.find_first_of(L"\\/"));
    const std::wstring upper = UpperAscii(std::wstring(share));
    return upper == L"PIPE" || upper == L"MAILSLOT";
}

bool IsDosDeviceName(std::wstring_view last) {
    // The system reads "nul.txt", "NUL .log" and "nul..." as NUL too.
    std::wstring base = UpperAscii(std::wstring(last.substr(0, last.find(L'.'))));
    while (!base.empty() && (base.back() == L' ' || base.back() == L'.')) base.pop_back();
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" || base == L"CONOUT$")
        return true;
    // COM and LPT with a digit, the superscript digits included.
    if (base.size() == 4 && (base.rfind(L"COM", 0) == 0 || base.rfind(L"LPT", 0) == 0)) {
        const wchar_t d = base[3];
        return (d >= L'0' && d <= L'9') || d == 0x00B9 || d == 0x00B2 || d == 0x00B3;
    }
    return false;
}

}  // namespace

bool NamesDeviceOrPipe(std::wstring_view p) {
    if (p.empty()) return false;
    if (StartsWithNoCase(p, L"\\\\?\\") || StartsWithNoCase(p, L"\\??\\")) {
        std::wstring_view rest = p.substr(4);
        if (IsDriveRoot(rest)) {
            p = rest;
        } else if (StartsWithNoCase(rest, L"UNC\\")) {
            if (IsPipeShare(rest.substr(4))) return true;
            p = rest.substr(4);
        } else {
            return true;  // a volume, a device or a pipe by its NT name
        }
    } else if (p.size() >= 2 && (p[0] == L'\\' || p[0] == L'/') && (p[1] == L'\\' || p[1] == L'/')) {
        const std::wstring_view rest = p.substr(2);
        if (rest.size() >= 1 && (rest[0] == L'.' || rest[0] == L'?') &&
            (rest.size() == 1 || rest[1] == L'\\' || rest[1] == L'/'))
            return true;  // "\\.\" and "\\?\" written with either separator
        if (IsPipeShare(rest)) return true;
    } else if (!IsDriveRoot(p)) {
        return true;  // not absolute: nothing that can be checked
    }
    const size_t slash = p.find_last_of(L"\\/");
    return IsDosDeviceName(slash == std::wstring_view::npos ? p : p.substr(slash + 1));
}

}  // namespace core
