// The step log: a file opened for appending only, one line a step.
#include "system/StepLog.h"

#include <windows.h>

#include <cwchar>
#include <mutex>

#include "system/NamedFile.h"
#include "win/Handle.h"
#include "win/Text.h"

namespace steplog {
namespace {

std::mutex g_lock;
std::wstring g_path;
win::FileHandle g_file;

void WriteBytes(const std::string& bytes) {
    DWORD written = 0;
    ::WriteFile(g_file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

bool Open(const std::wstring& path, std::wstring* refusal) {
    const std::lock_guard lock(g_lock);
    g_file.reset();
    g_path.clear();
    if (path.empty()) return true;
    // Append-only access: whatever the file holds stays as it is.
    TNamedFile file = OpenNamedFile(path, TNamedFileMode::Append, FILE_APPEND_DATA | SYNCHRONIZE);
    if (refusal) *refusal = file.refusal;
    if (!file.handle) {
        ::SetLastError(file.error);
        return false;
    }
    LARGE_INTEGER size{};
    g_file = std::move(file.handle);
    g_path = path;
    // A new file says it is UTF-8, so an editor shows the Chinese names right.
    if (::GetFileSizeEx(g_file.get(), &size) && size.QuadPart == 0) WriteBytes("\xEF\xBB\xBF");
    return true;
}

std::wstring Path() {
    const std::lock_guard lock(g_lock);
    return g_path;
}

void Write(const std::wstring& text) {
    const std::lock_guard lock(g_lock);
    if (!g_file) return;
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%04u-%02u-%02u %02u:%02u:%02u.%03u  ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond, t.wMilliseconds);
    std::wstring line = stamp;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            if (i + 1 < text.size()) line += L" / ";
        } else {
            line += text[i];
        }
    }
    WriteBytes(win::toUtf8(line + L"\r\n"));
}

}  // namespace steplog
