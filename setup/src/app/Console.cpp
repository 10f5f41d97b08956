// Writing to the starting program's console or the redirected output.
#include "app/Console.h"

#include <windows.h>

#include "win/Handle.h"
#include "win/Text.h"

namespace {

// Writes to standard output when that has a usable handle, and otherwise attaches to the parent's
// console for one text and detaches again. WriteAll goes on after partial writes until the text is
// out; a write that fails or takes nothing ends it with false, as it would otherwise loop for
// ever.
bool WriteAll(HANDLE out, const std::wstring& text) {
    DWORD mode = 0;
    if (::GetConsoleMode(out, &mode)) {
        // A console shows every character of the text as it is.
        for (size_t at = 0; at < text.size();) {
            DWORD written = 0;
            // 20,000 characters take at least three calls: 8192, 8192 and 3616.
            const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - at, 8192));
            if (!::WriteConsoleW(out, text.data() + at, chunk, &written, nullptr) || written == 0) return false;
            at += written;
        }
        return true;
    }
    // A file or a pipe gets UTF-8.
    const std::string bytes = win::toUtf8(text);
    for (size_t at = 0; at < bytes.size();) {
        DWORD written = 0;
        if (!::WriteFile(out, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return true;
}

}  // namespace

bool WriteToConsole(const std::wstring& text) {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && ::GetFileType(out) != FILE_TYPE_UNKNOWN) return WriteAll(out, text);
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    // CONOUT$ names the attached console's screen buffer, whatever the standard handles point to.
    const win::FileHandle console(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
    const bool ok = console && WriteAll(console.get(), text);
    ::FreeConsole();
    return ok;
}
