// Fuzzes the folder-name guard: a name whose every part it accepts stays below the folder it is joined to.
#include "core/FolderName.h"
#include "Utf16Bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The names the system opens as a device wherever they stand in a path:
// compared without ASCII case, after dropping an extension and the blanks before it.
bool IsDevice(std::wstring_view component) {
    std::wstring stem(component.substr(0, component.find(L'.')));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (wchar_t& c : stem)
        if (c >= L'a' && c <= L'z') c -= 32;
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (stem == device) return true;
    if (stem.size() != 4 || (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0)) return false;
    return (stem[3] >= L'1' && stem[3] <= L'9') || stem[3] == L'\u00B9' || stem[3] == L'\u00B2' || stem[3] == L'\u00B3';
}

// Where the name leads when joined below a root the way the system resolves a
// path: the folders below the root, or nothing when it leaves the root or
// names something other than a folder there (the root itself, another
// drive's or share's path, a stream, a device).
std::optional<std::vector<std::wstring>> Resolve(std::wstring_view name) {
    // Rooted ("\x", "/x"), a share ("\\server\share") or the device
    // namespace ("\\.\", "\\?\"): joined, it replaces the root's path.
    if (!name.empty() && IsSeparator(name.front())) return std::nullopt;
    std::vector<std::wstring> below;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::wstring_view component = name.substr(start, end - start);
        start = end + 1;
        // A drive ("C:x") or a stream ("x:s") is no folder below the root.
        if (component.find(L':') != std::wstring_view::npos) return std::nullopt;
        if (component.empty() || component == L".") continue;  // repeated separators collapse
        if (component == L"..") {
            if (below.empty()) return std::nullopt;
            below.pop_back();
            continue;
        }
        // The system drops trailing dots and blanks; what is left may be nothing.
        std::wstring_view trimmed = component;
        while (!trimmed.empty() && (trimmed.back() == L'.' || trimmed.back() == L' ')) trimmed.remove_suffix(1);
        if (trimmed.empty()) {
            // ".. " and "..." count as a step up, to be safe; "  " as nothing.
            if (component.starts_with(L"..")) {
                if (below.empty()) return std::nullopt;
                below.pop_back();
            }
            continue;
        }
        if (IsDevice(trimmed)) return std::nullopt;
        below.emplace_back(trimmed);
    }
    if (below.empty()) return std::nullopt;  // the root itself
    return below;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The model itself: every way out of the root is seen as one.
    for (const wchar_t* away : {L"..", L"a\\..\\..", L"a/../..\\b/..", L"\\x", L"/x", L"\\\\server\\share", L"\\\\.\\COM1",
                                L"C:x", L"a:s", L"x\\con", L"LPT1.txt", L"nul .log", L"...", L"a\\.. ", L".", L"", L"a\\.."})
        if (Resolve(away)) __builtin_trap();
    for (const wchar_t* inside : {L"a", L"a\\b/c", L"a.", L"a \\b", L"COM0", L"CONSOLE", L".x"})
        if (!Resolve(inside)) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes per UTF-16 code unit, as the name is read from the package's file.
    const std::wstring name = Utf16FromBytes(data, size);
    const auto parts = core::SplitFolderPath(name);
    for (std::wstring_view part : parts)
        if (!core::IsPlainFolderName(part)) return 0;
    // Accepted: every part is one folder further down, inside the root.
    const auto below = Resolve(name);
    if (!below || below->size() != parts.size()) __builtin_trap();
    return 0;
}
