// Registry keys over the wide registry API.
#include "win/Registry.h"

namespace win {

RegKey OpenRegKey(HKEY root, const std::wstring& path, REGSAM access) {
    RegKey key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, access, key.put()) != ERROR_SUCCESS) key.release();
    return key;
}

std::optional<DWORD> ReadRegDword(HKEY key, const wchar_t* valueName) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (::RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

std::optional<DWORD> RegSubkeyCount(HKEY key) {
    DWORD subkeys = 0;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return subkeys;
}

bool DeleteRegTree(HKEY root, const std::wstring& path) { return ::RegDeleteTreeW(root, path.c_str()) == ERROR_SUCCESS; }

}  // namespace win
