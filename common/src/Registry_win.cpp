// Registry keys over the wide registry API.
#include "win/Registry.h"

namespace win {

// Opens keys as owning RegKey objects and reads, writes and lists what lies below them through
// plain HKEYs, which stay the caller's. Failure shows as an empty key, nullopt or false, and the
// error code itself is not passed on. The value readers demand the exact registry type, so a value
// of another type looks the same as a missing one.
RegKey OpenRegKey(HKEY root, const std::wstring& path, REGSAM access) {
    RegKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, access, key.put()) != ERROR_SUCCESS) key.release();
    return key;
}

std::optional<DWORD> ReadRegDword(HKEY key, const wchar_t* valueName) {
    DWORD value = 0, type = 0, size = sizeof value;
    // The size goes in as the room available and comes back as the bytes stored, so a REG_DWORD
    // with fewer than four bytes is refused too.
    if (::RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

// Accepts REG_SZ only; a REG_EXPAND_SZ value gives nullopt.
std::optional<std::wstring> ReadRegString(HKEY key, const wchar_t* valueName) {
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    // The size is in bytes. "ab" stored with its terminator is 6 bytes, so the buffer gets 3 + 1
    // characters; the second call sets size back to 6, and trimming the terminator leaves 2. The
    // spare character also covers an odd byte count.
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    // The stored text may or may not carry its terminator.
    value.resize(size / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return value;
}

bool WriteRegString(HKEY key, const wchar_t* valueName, const std::wstring& value) {
    // The byte count must include the terminator: "ab" is written as 6 bytes.
    return ::RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Opens the key if it already exists, without telling the caller which of the two happened.
RegKey CreateRegKey(HKEY root, const std::wstring& path, REGSAM access) {
    RegKey key;
    if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
        key.release();
    return key;
}

// Collects the names before returning, so a caller can delete subkeys while going through the list
// without shifting the enumeration index. An error ends the list early and looks like its normal
// end.
std::vector<std::wstring> RegSubkeyNames(HKEY key) {
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];  // a key name has at most 255 characters
        // RegEnumKeyExW overwrites this with the name's length, so it has to be set again for each
        // key.
        DWORD length = 256;
        const LSTATUS status = ::RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

// nullopt is a failed query, distinct from a key with 0 subkeys.
std::optional<DWORD> RegSubkeyCount(HKEY key) {
    DWORD subkeys = 0;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return subkeys;
}

bool DeleteRegTree(HKEY root, const std::wstring& path) { return ::RegDeleteTreeW(root, path.c_str()) == ERROR_SUCCESS; }

}  // namespace win
