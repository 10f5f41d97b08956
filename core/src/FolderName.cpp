// Names from install entries that become folders below a folder of ours: checked before anything is created or deleted there.
#include "core/FolderName.h"

#include <string>

#include "core/AsciiText.h"

namespace core {

std::vector<std::wstring_view> SplitFolderPath(std::wstring_view path) {
    std::vector<std::wstring_view> parts;
    for (;;) {
        const size_t separator = path.find_first_of(L"\\/");
        parts.push_back(path.substr(0, separator));
        if (separator == std::wstring_view::npos) return parts;
        path.remove_prefix(separator + 1);
    }
}

namespace {

bool IsDeviceName(std::wstring_view part) {
    // The system ignores an extension, and dots and blanks before it, when it looks for a device name.
    std::wstring_view stem = part.substr(0, part.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    const std::wstring upper = UpperAscii(std::wstring(stem));
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (upper == device) return true;
    if (upper.size() != 4 || !(upper.starts_with(L"COM") || upper.starts_with(L"LPT"))) return false;
    const wchar_t digit = upper[3];
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

}  // namespace

bool IsPlainFolderName(std::wstring_view part) {
    if (part.find_first_not_of(L". ") == std::wstring_view::npos) return false;  // empty too
    for (wchar_t c : part)
        if (c < 32 || std::wstring_view(L":*?\"<>|\\/").find(c) != std::wstring_view::npos) return false;
    return !IsDeviceName(part);
}

}  // namespace core
