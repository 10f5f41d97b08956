// File-system helpers: existence checks, folder trees, whole-file writes.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace win {

bool FileExists(const std::wstring& path);       // an existing file, not a folder
bool DirectoryExists(const std::wstring& path);  // an existing folder

// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::wstring& path);

// Copies a folder with all its files and subfolders into `to` (created as
// needed). Links and junctions inside are not followed. False on the first
// failure.
bool CopyTree(const std::wstring& from, const std::wstring& to);

// Deletes a folder with everything inside, best effort: what cannot be
// deleted stays with the folders that hold it. A link or junction inside
// is removed as a link; its target is never entered.
void DeleteTree(const std::wstring& path);

// Writes the bytes to the file, creating or replacing it; false with the
// thread's last error set on failure.
bool WriteWholeFile(const std::wstring& path, const void* data, size_t size);

// Reads a whole file of at most `limit` bytes into `bytes`; false with the
// thread's last error set when it cannot be opened or read (or is larger).
bool ReadWholeFile(const std::wstring& path, std::string& bytes, size_t limit = 64u << 20);

// Reads a whole text file of at most `limit` bytes and decodes it by its
// byte-order mark (UTF-16 LE or BE, UTF-8), or else from the system ANSI
// code page. Nothing when it cannot be read (the thread's last error says why).
std::optional<std::wstring> ReadTextFile(const std::wstring& path, size_t limit = 64u << 20);
// The same decoding of text already read.
std::wstring DecodeText(std::string_view bytes);

// The user's temporary folder in its long form, with a trailing backslash;
// empty when the system cannot name it.
std::wstring TempDirectory();

// The path made absolute against the current folder; unchanged when the
// system cannot (or for an empty path).
std::wstring ExpandFileName(const std::wstring& path);

// The folder part of a path, without the trailing backslash.
std::wstring ExtractFileDir(const std::wstring& path);

}  // namespace win
