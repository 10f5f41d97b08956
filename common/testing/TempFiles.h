// Test helpers: fresh folders and files under the temporary folder, each
// deleted when the test is done with it. A folder or file that cannot be
// made raises an error with the system's reason, which fails the test.
#pragma once
#include <windows.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "win/Files.h"
#include "win/Text.h"

namespace testenv {

namespace detail {
[[noreturn]] inline void ThrowLastError(const std::wstring& what) {
    throw std::runtime_error(win::toUtf8(what + L": " + win::systemErrorText(::GetLastError())));
}
}  // namespace detail

// The temporary folder, with its closing backslash.
inline std::wstring TempDir() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) detail::ThrowLastError(L"GetTempPathW");
    return temp;
}

// A new empty file under the temporary folder with a name nobody has used
// (GetTempFileName).
inline std::wstring NewTempFile(const wchar_t* prefix) {
    wchar_t name[MAX_PATH + 1] = {};
    if (!::GetTempFileNameW(TempDir().c_str(), prefix, 0, name)) detail::ThrowLastError(L"GetTempFileNameW");
    return name;
}

// A fresh, empty file under the temporary folder, deleted at the end.
class TempFile {
public:
    explicit TempFile(const wchar_t* prefix = L"ost") : m_path(NewTempFile(prefix)) {}
    ~TempFile() {
        if (!m_path.empty()) ::DeleteFileW(m_path.c_str());
    }
    TempFile(TempFile&& o) noexcept : m_path(std::exchange(o.m_path, {})) {}
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    [[nodiscard]] const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// A fresh folder under the temporary folder, deleted with all it holds at the end.
class TempFolder {
public:
    TempFolder() : m_path(NewTempFile(L"ost")) {
        ::DeleteFileW(m_path.c_str());  // the name, not the file, was wanted
        if (!::CreateDirectoryW(m_path.c_str(), nullptr)) detail::ThrowLastError(L"CreateDirectoryW " + m_path);
    }
    ~TempFolder() { win::DeleteTree(m_path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    [[nodiscard]] const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

}  // namespace testenv
