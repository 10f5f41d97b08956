// Code-page conversions and system error texts.
#include "win/Text.h"

#include <windows.h>

#include <climits>
#include <cstdio>

namespace win {
namespace {

// Converts text by asking the system twice, first for the length and then for the characters, and
// turns system error codes into readable text. The public conversions differ only in the code page
// they hand to the two helpers here. Lengths are passed explicitly, so views need no terminator
// and embedded nulls are converted like other characters. An empty result stands for empty input,
// input longer than INT_MAX and a failed conversion alike.
std::string narrow(std::wstring_view text, UINT cp) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int n = ::WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring widen(std::string_view text, UINT cp) {
    if (text.empty() || text.size() > INT_MAX) return {};
    // With flags of 0, invalid bytes do not make the call fail, so damaged input still yields
    // text.
    const int n = ::MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace

std::string toAnsi(std::wstring_view text, unsigned codePage) { return narrow(text, codePage); }
std::wstring fromAnsi(std::string_view text, unsigned codePage) { return widen(text, codePage); }
std::string toUtf8(std::wstring_view text) { return narrow(text, CP_UTF8); }
std::wstring fromUtf8(std::string_view text) { return widen(text, CP_UTF8); }

std::wstring systemErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, which must go back through LocalFree. IGNORE_INSERTS is
    // needed because some messages hold placeholders such as %1 and no arguments are given. For an
    // unknown code n is 0 and the text comes out empty.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text(buffer ? buffer : L"", n);
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text;
}

std::wstring codeWithText(unsigned long code) {
    wchar_t hex[16];
    // "0x" and eight digits with the terminator take 11 of the 16 characters.
    swprintf(hex, 16, L"0x%08lX", code);
    std::wstring text = std::to_wstring(code) + L" (" + hex + L")";
    const std::wstring reason = systemErrorText(code);
    // Code 5 gives "5 (0x00000005): " and the system's text, or just "5 (0x00000005)" if there is
    // none.
    return reason.empty() ? text : text + L": " + reason;
}

}  // namespace win
