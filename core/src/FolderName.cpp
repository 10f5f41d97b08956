// Names that become one folder of a path: checked before anything is created or deleted there.
#include "core/FolderName.h"

#include <string>

#include "core/AsciiText.h"

namespace core {

bool IsSingleFolderName(std::wstring_view name) {
    if (name.empty() || name.back() == L'.' || name.back() == L' ') return false;
    for (wchar_t c : name)
        if (c < 32 || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) return false;
    // The system ignores an extension and blanks before it when it looks for a device name.
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    const std::wstring upper = UpperAscii(std::wstring(stem));
    if (upper == L"CON" || upper == L"PRN" || upper == L"AUX" || upper == L"NUL" || upper == L"CONIN$" ||
        upper == L"CONOUT$")
        return false;
    if (upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) && upper[3] >= L'1' &&
        upper[3] <= L'9')
        return false;
    return true;
}

}  // namespace core
