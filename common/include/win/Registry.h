// Registry keys: opening, reading a number, counting subkeys, deleting a tree.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "win/Handle.h"

namespace win {

// The key, or an empty owner when it cannot be opened.
RegKey OpenRegKey(HKEY root, const std::wstring& path, REGSAM access);

// A REG_DWORD value; nothing when it is missing or of another type or size.
std::optional<DWORD> ReadRegDword(HKEY key, const wchar_t* valueName);

// The number of subkeys; nothing when the key cannot be queried.
std::optional<DWORD> RegSubkeyCount(HKEY key);

// Deletes the key with everything below it; true when it is gone.
bool DeleteRegTree(HKEY root, const std::wstring& path);

}  // namespace win
