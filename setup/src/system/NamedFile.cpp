// Files an administrator names on the command line, opened without being led elsewhere.
#include "system/NamedFile.h"

#include <windows.h>

#include "core/NamedPath.h"
#include "win/Text.h"

namespace {

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = ::GetFullPathNameW(path.c_str(), MAX_PATH * 4, buffer, nullptr);
    return n > 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : std::wstring();
}

// The path below its volume ("\logs\x.log" for "C:\logs\x.log" and for
// "\\server\share\logs\x.log"), long names throughout; empty when unknown.
std::wstring PathBelowVolume(const std::wstring& full) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = ::GetLongPathNameW(full.c_str(), buffer, MAX_PATH * 4);
    std::wstring p = n > 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : full;
    if (p.rfind(L"\\\\?\\UNC\\", 0) == 0)
        p = L"\\\\" + p.substr(8);
    else if (p.rfind(L"\\\\?\\", 0) == 0)
        p = p.substr(4);
    if (p.size() >= 2 && p[1] == L':') return p.substr(2);
    if (p.rfind(L"\\\\", 0) == 0) {
        // Past the server and the share.
        const size_t server = p.find(L'\\', 2);
        if (server == std::wstring::npos) return {};
        const size_t share = p.find(L'\\', server + 1);
        return share == std::wstring::npos ? std::wstring(L"\\") : p.substr(share);
    }
    return {};
}

std::wstring FinalPathBelowVolume(HANDLE handle) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = ::GetFinalPathNameByHandleW(handle, buffer, MAX_PATH * 4, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE);
    return n > 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : std::wstring();
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Why an open file or folder is not the plain thing at the named place; empty when it is.
std::wstring Refusal(HANDLE handle, const std::wstring& full, bool folder) {
    if (!folder && ::GetFileType(handle) != FILE_TYPE_DISK) return L"it names a device or a pipe, not a file";
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return L"what it is cannot be read";
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return L"it is a link to another place";
    if (!folder && info.nNumberOfLinks > 1) return L"the file has another name too (a hard link)";
    const std::wstring final = FinalPathBelowVolume(handle), named = PathBelowVolume(full);
    if (final.empty() || named.empty() || !SameText(final, named))
        return L"the path leads to another place (" + (final.empty() ? std::wstring(L"unknown") : final) + L")";
    return {};
}

const DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

void DeleteByHandle(HANDLE handle) {
    FILE_DISPOSITION_INFO gone{TRUE};
    ::SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
}

}  // namespace

TNamedFile OpenNamedFile(const std::wstring& path, TNamedFileMode mode, unsigned long access) {
    TNamedFile f;
    f.path = FullPath(path);
    if (path.empty() || f.path.empty()) {
        f.refusal = L"it is no usable file name";
        return f;
    }
    if (core::NamesDeviceOrPipe(f.path)) {
        f.refusal = L"it names a device or a pipe, not a file";
        return f;
    }
    const DWORD checks = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    if (mode != TNamedFileMode::CreateNew) {
        f.handle.reset(::CreateFileW(f.path.c_str(), access | checks, kShare, nullptr, OPEN_EXISTING, flags, nullptr));
        if (f.handle) {
            f.refusal = Refusal(f.handle.get(), f.path, false);
            if (!f.refusal.empty()) f.handle.reset();
            return f;
        }
        if (::GetLastError() != ERROR_FILE_NOT_FOUND || mode == TNamedFileMode::Existing) {
            f.error = ::GetLastError();
            return f;
        }
    }
    // A new file: its folder must be the named one before anything is made in it.
    const std::wstring folder = f.path.substr(0, f.path.find_last_of(L'\\'));
    {
        const win::FileHandle dir(::CreateFileW((folder.size() == 2 ? folder + L"\\" : folder).c_str(), checks,
                                                kShare | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!dir) {
            f.error = ::GetLastError();
            return f;
        }
        if (folder.size() > 2) f.refusal = Refusal(dir.get(), folder, true);
        if (!f.refusal.empty()) return f;
    }
    // Without the right to delete it unless the caller asks for it: a handle
    // with it stops others from opening the file to read it (a log is read
    // while it is written).
    f.handle.reset(::CreateFileW(f.path.c_str(), access | checks, kShare, nullptr, CREATE_NEW, flags, nullptr));
    if (!f.handle) {
        f.error = ::GetLastError();
        return f;
    }
    f.refusal = Refusal(f.handle.get(), f.path, false);
    if (!f.refusal.empty()) {
        // Its folder was the named one a moment ago: the new file goes again.
        if (access & DELETE) DeleteByHandle(f.handle.get());
        f.handle.reset();
        if (!(access & DELETE)) ::DeleteFileW(f.path.c_str());
    }
    return f;
}

bool ReplaceNamedFile(const std::wstring& path, const std::string& bytes, std::wstring& refusal, unsigned long& error) {
    refusal.clear();
    error = 0;
    // What stands at the name now may be replaced, never written through.
    TNamedFile existing = OpenNamedFile(path, TNamedFileMode::Existing, 0);
    if (!existing.refusal.empty() || (existing.error && existing.error != ERROR_FILE_NOT_FOUND)) {
        refusal = existing.refusal;
        error = existing.error;
        return false;
    }
    existing.handle.reset();
    const std::wstring temp = existing.path + L".~" + std::to_wstring(::GetCurrentProcessId());
    TNamedFile fresh = OpenNamedFile(temp, TNamedFileMode::CreateNew, GENERIC_WRITE | DELETE);
    if (!fresh.handle) {
        refusal = fresh.refusal;
        error = fresh.error;
        return false;
    }
    DWORD written = 0;
    const bool ok = ::WriteFile(fresh.handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && ::FlushFileBuffers(fresh.handle.get());
    if (!ok) {
        error = ::GetLastError();
        DeleteByHandle(fresh.handle.get());
        return false;
    }
    fresh.handle.reset();
    if (::MoveFileExW(temp.c_str(), existing.path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    error = ::GetLastError();
    ::DeleteFileW(temp.c_str());
    return false;
}
