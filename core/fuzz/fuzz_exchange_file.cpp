// Fuzzes the reading of the bridge's exchange file: the INI text as the
// profile functions read it, and the probe's answer in it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/DevSetupBinding.h"
#include "core/IniText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // UTF-16 LE after a byte-order mark, otherwise one character per byte.
    std::wstring text;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        for (size_t i = 2; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    } else {
        for (size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    }
    core::TIniText exchange(text);
    const uint32_t answer = core::ReadProbeAnswer(exchange);
    // Whatever code was read, written back as the bridge writes it, reads the same.
    if (core::ParseProbeResult(std::to_wstring(answer)) != answer) __builtin_trap();
    const std::wstring ret = exchange.ReadString(L"Data", L"Ret", L"");
    if (!core::ParseProbeResult(ret) && answer != core::kProbeNoAnswer) __builtin_trap();
    return 0;
}
