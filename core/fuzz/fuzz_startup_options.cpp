// Fuzzes the installer's parameters: positional ones, then the administrators' switches.
#include "core/AsciiText.h"
#include "core/BridgeCommandLine.h"
#include "core/StartupOptions.h"
#include "Utf16Bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool IsSwitch(const std::wstring& p) { return !p.empty() && p[0] == L'/'; }

void CheckPassablePort(const std::wstring& port) {
    if (!core::IsPassablePortName(port)) return;
    if (port.empty() || port.front() == L' ' || port.back() == L' ' || port.find(L'"') != std::wstring::npos ||
        std::any_of(port.begin(), port.end(), [](wchar_t c) { return c < 0x20; }))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes per UTF-16 code unit, split into parameters at blanks and quotes.
    const std::wstring line = Utf16FromBytes(data, size);
    const std::vector<std::wstring> params = core::SplitCommandLine(line);
    const core::StartupOptions o = core::ParseStartupOptions(params);

    // Positional parameters end at the first switch.
    const size_t positional = std::find_if(params.begin(), params.end(), IsSwitch) - params.begin();
    if (!o.language.empty()) {
        const std::wstring upper = core::UpperAscii(o.language);
        if (positional == 0 || o.language != params[0] || (upper != L"EN" && upper != L"SC" && upper != L"TC"))
            __builtin_trap();
    }
    if (o.managerMode && positional < 2) __builtin_trap();
    // Any switch makes the run an unattended one (or a bad one); without one it is neither.
    if (o.Unattended() != (positional < params.size())) __builtin_trap();
    // A port the switches let through can go to the offline install.
    if (o.unattended.error.empty() && !o.unattended.port.empty() && !core::IsPassablePortName(o.unattended.port))
        __builtin_trap();
    for (const auto& p : params) {
        CheckPassablePort(p);
        if (const size_t colon = p.find(L':'); colon != std::wstring::npos) CheckPassablePort(p.substr(colon + 1));
    }
    return 0;
}
