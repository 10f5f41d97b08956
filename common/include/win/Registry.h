// Registry keys: opening, reading a number, counting subkeys, deleting a tree.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win/Handle.h"

namespace win {

// The key, or an empty owner when it cannot be opened.
RegKey OpenRegKey(HKEY root, const std::wstring& path, REGSAM access);

// A REG_DWORD value; nothing when it is missing or of another type or size.
std::optional<DWORD> ReadRegDword(HKEY key, const wchar_t* valueName);

// A REG_SZ value without its terminator; nothing when it is missing or of another type.
std::optional<std::wstring> ReadRegString(HKEY key, const wchar_t* valueName);

// Stores a REG_SZ value; true when it was stored.
bool WriteRegString(HKEY key, const wchar_t* valueName, const std::wstring& value);

// Opens the key, creating it and the keys above it where they are missing.
RegKey CreateRegKey(HKEY root, const std::wstring& path, REGSAM access);

// The names of the key's subkeys; empty when it has none or cannot be read.
std::vector<std::wstring> RegSubkeyNames(HKEY key);

// The number of subkeys; nothing when the key cannot be queried.
std::optional<DWORD> RegSubkeyCount(HKEY key);

// Deletes the key with everything below it; true when it is gone.
bool DeleteRegTree(HKEY root, const std::wstring& path);

}  // namespace win
