// Fuzzes the bridge's command-line split and switch parsing.
#include "core/BridgeCommandLine.h"
#include "Utf16Bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes per UTF-16 code unit, as the command line arrives on Windows.
    const std::wstring line = Utf16FromBytes(data, size);
    const auto tokens = core::SplitCommandLine(line);
    size_t total = 0;
    for (const auto& t : tokens) total += t.size();
    if (total > line.size()) __builtin_trap();
    if (tokens.size() > 1) {
        const auto parsed = core::ParseBridgeCommandLine({tokens.begin() + 1, tokens.end()});
        if (parsed.probeMode() == parsed.findHwid.empty()) __builtin_trap();
    }
    return 0;
}
