// The spooler's first answer.
#include "system/SpoolerCheck.h"

#include <windows.h>
#include <winspool.h>

#include "win/Text.h"

std::optional<unsigned long> SpoolerNotAnswering() {
    DWORD needed = 0, returned = 0;
    // Level 4 is read from the spooler's own list: the cheapest question it answers.
    if (::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned)) return std::nullopt;
    const DWORD error = ::GetLastError();
    switch (error) {
    case RPC_S_SERVER_UNAVAILABLE:
    case RPC_S_SERVER_TOO_BUSY:
    case RPC_S_CALL_FAILED:
    case ERROR_SERVICE_NOT_ACTIVE:
        return error;
    default:
        return std::nullopt;
    }
}

std::wstring SpoolerAnswerText(unsigned long code) {
    std::wstring text = win::systemErrorText(code);
    while (!text.empty() && (text.back() == L'.' || text.back() == L' ' || text.back() == L'\u3002')) text.pop_back();
    return text;
}
