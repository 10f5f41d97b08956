// Debug output of the plug-in: bounded formatting onto the debugger output.
#include "DebugOutput.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <new>

namespace drvpage {

bool EmitDebugText(const wchar_t* format, ...) noexcept {
    constexpr size_t kChars = 261;
    // Starts empty: a format that fails before writing leaves nothing to print.
    std::unique_ptr<wchar_t[]> buf(new (std::nothrow) wchar_t[kChars]());
    if (!buf || !format) return false;
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(buf.get(), kChars, format, args);
    va_end(args);
    // A cut text is reported either as a failure or as the full length,
    // depending on the runtime; what was formatted up to the cut stays.
    buf[kChars - 1] = L'\0';
    if (n < 0 && buf[0] == L'\0') return false;
    OutputDebugStringW(buf.get());
    return n >= 0 && static_cast<size_t>(n) < kChars;
}

bool EmitDebugTextA(const char* format, ...) noexcept {
    if (!format) return false;
    size_t usable = 1024;
    std::unique_ptr<char[]> buf;
    bool fits = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        buf.reset(new (std::nothrow) char[usable + 1]);
        if (!buf) return false;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buf.get(), usable + 1, format, args);
        va_end(args);
        if (n < 0) return false;
        if (static_cast<size_t>(n) <= usable) {
            fits = true;
            break;
        }
        if (attempt < 9) usable *= 2;
    }
    OutputDebugStringA(buf.get());
    return fits;
}

void RipCheck(const char* file, int line) noexcept {
    const char* base = file;
    for (const char* p = file; *p; ++p) {
        if (*p == '\\' || *p == '/') base = p + 1;
    }
    EmitDebugTextA("%s %s (%d): ", "RIP", base, line);
    EmitDebugTextA("\n");
}

}  // namespace drvpage
