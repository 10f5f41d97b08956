// Fuzzes the bridge's command-line split and switch parsing.
#include "core/BridgeCommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes per UTF-16 code unit, as the command line arrives on Windows.
    std::wstring line;
    for (size_t i = 0; i + 1 < size; i += 2) line.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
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
