// File-system helpers over the wide Win32 file API.
#include "win/Files.h"

#include <windows.h>

#include "win/Handle.h"
#include "win/Text.h"

namespace win {
namespace {

// Wraps the wide file API for path queries, directory trees and whole-file reads and writes,
// reporting failure through return values. The two existence tests and DeleteTree start from the
// attribute query here. CopyTree relies on ForceDirectories to make each target directory before
// filling it, and ReadTextFile passes the bytes of ReadWholeFile on to DecodeText. Nothing is
// remembered between calls, so an answer holds only for the moment it was asked.
DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

bool IsDots(const wchar_t* name) { return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)); }

}  // namespace

bool FileExists(const std::wstring& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    const DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Falls back to the path as GetTempPathW gave it when the long form can't be had; an empty result
// means there was no usable temp path at all.
std::wstring TempDirectory() {
    wchar_t shortPath[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, shortPath);
    if (n == 0 || n > MAX_PATH) return {};
    const DWORD len = ::GetLongPathNameW(shortPath, nullptr, 0);
    if (len == 0) return shortPath;
    std::wstring longPath(len, L'\0');
    const DWORD got = ::GetLongPathNameW(shortPath, longPath.data(), len);
    // The sizing call counts the terminator and the filling call does not: for an 8-character path
    // len is 9 and got is 8. A got of len or more means the path outgrew the buffer between the
    // two calls.
    if (got == 0 || got >= len) return shortPath;
    longPath.resize(got);
    if (longPath.back() != L'\\') longPath += L'\\';
    return longPath;
}

std::wstring ExpandFileName(const std::wstring& path) {
    if (path.empty()) return path;
    const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD written = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n) return path;
    full.resize(written);
    return full;
}

// The result has no trailing separator: "C:\a\b.txt" gives "C:\a", "C:\a" gives "C:", and a bare
// name gives an empty string.
std::wstring ExtractFileDir(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    return path.substr(0, slash);
}

// Creates missing parents first by recursion, since CreateDirectoryW makes only the last level.
// Trailing separators are dropped, or ExtractFileDir would return the same directory as its own
// parent; the length limit of 3 keeps the one in "C:\". For "C:\a\b\" the calls go to "C:\a\b",
// then "C:\a", and stop at the first directory that exists.
bool ForceDirectories(const std::wstring& pathIn) {
    std::wstring path = pathIn;
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    if (path.empty()) return false;
    if (DirectoryExists(path)) return true;
    const std::wstring parent = ExtractFileDir(path);
    if (!parent.empty() && parent != path && !ForceDirectories(parent)) return false;
    // Another process may create the directory after the check above, so ERROR_ALREADY_EXISTS
    // counts as success.
    return ::CreateDirectoryW(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

// Merges into an existing target and overwrites files of the same name. The first failure ends the
// copy and leaves what was copied so far in place.
bool CopyTree(const std::wstring& from, const std::wstring& to) {
    if (!ForceDirectories(to)) return false;
    WIN32_FIND_DATAW fd;
    FindHandle find(::FindFirstFileW((from + L"\\*").c_str(), &fd));
    // A search that matches nothing, not even the dot entries, is an empty source and a success;
    // another error, such as a missing source path, is a failure.
    if (!find) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        // Links and junctions are left out of the copy, which also keeps the recursion from
        // following a link back into its own tree. In this do-while, continue still runs
        // FindNextFileW.
        if (IsDots(fd.cFileName) || (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::wstring src = from + L"\\" + fd.cFileName;
        const std::wstring dst = to + L"\\" + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!CopyTree(src, dst)) return false;
        } else if (!::CopyFileW(src.c_str(), dst.c_str(), FALSE)) {
            return false;
        }
    } while (::FindNextFileW(find.get(), &fd));
    return true;
}

// Works as far as it can and reports nothing: an entry that can't be deleted stays, and so do the
// directories above it. A caller who needs to know must check the path afterwards.
void DeleteTree(const std::wstring& path) {
    const DWORD a = Attributes(path);
    if (a == INVALID_FILE_ATTRIBUTES) return;
    if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        if (a & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
        ::DeleteFileW(path.c_str());
        return;
    }
    // A junction or directory link is removed itself; what it points to stays.
    if (!(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW fd;
        // The search handle lives in this inner block so that it is closed before
        // RemoveDirectoryW; an open one can hold the directory.
        FindHandle find(::FindFirstFileW((path + L"\\*").c_str(), &fd));
        if (find) {
            do {
                if (!IsDots(fd.cFileName)) DeleteTree(path + L"\\" + fd.cFileName);
            } while (::FindNextFileW(find.get(), &fd));
        }
    }
    ::RemoveDirectoryW(path.c_str());
}

// Replaces an existing file. A failure partway leaves a truncated file behind; a size of 0 makes
// an empty file without touching data.
bool WriteWholeFile(const std::wstring& path, const void* data, size_t size) {
    FileHandle f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return false;
    const auto* p = static_cast<const BYTE*>(data);
    while (size > 0) {
        // WriteFile takes a DWORD count, so large data goes out in pieces of at most 1 GiB: 2.5
        // GiB takes at least three writes.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(f.get(), p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        size -= written;
    }
    return true;
}

// The content of bytes is meaningful only when this returns true: a failed read leaves the buffer
// at full size, partly unfilled. A file of exactly limit bytes is accepted.
bool ReadWholeFile(const std::wstring& path, std::string& bytes, size_t limit) {
    bytes.clear();
    FileHandle f(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!f || !::GetFileSizeEx(f.get(), &size)) return false;
    if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        ::SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD chunk = bytes.size() - done > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size() - done);
        if (!::ReadFile(f.get(), bytes.data() + done, chunk, &got, nullptr)) return false;
        // The file may shrink while it is read, as writers are not shut out; the result is then
        // cut to what was read. Bytes added after the size was taken are not read.
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return true;
}

// nullopt means the file could not be read or exceeds the limit; an empty file gives an empty
// string.
std::optional<std::wstring> ReadTextFile(const std::wstring& path, size_t limit) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, limit)) return std::nullopt;
    return DecodeText(bytes);
}

// Chooses the encoding by the byte order mark alone and leaves the mark out of the result. Text
// without a mark is taken as the ANSI code page, even if its bytes are valid UTF-8.
std::wstring DecodeText(std::string_view text) {
    const bool littleEndian = text.starts_with("\xFF\xFE");
    if (littleEndian || text.starts_with("\xFE\xFF")) {
        // A last odd byte is no character.
        std::wstring wide((text.size() - 2) / 2, L'\0');
        // The bytes FF FE 41 00 42 give (5 - 2) / 2 = 1 character, 0x41 | 0x00 << 8 = "A"; in the
        // other order, FE FF 00 41 gives the same.
        for (size_t i = 0; i < wide.size(); ++i) {
            const auto first = static_cast<unsigned char>(text[2 + 2 * i]);
            const auto second = static_cast<unsigned char>(text[3 + 2 * i]);
            wide[i] = static_cast<wchar_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
        }
        return wide;
    }
    if (text.starts_with("\xEF\xBB\xBF")) return fromUtf8(text.substr(3));
    return fromAnsi(text);
}

}  // namespace win
