// Fuzzes the bridge's command line both ways: what the installer builds, the bridge reads back as the same request.
#include "core/BridgeCommandLine.h"
#include "core/DevSetupBinding.h"
#include "Utf16Bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A path goes between quotes with a trailing run of backslashes doubled; the
// bridge's parser knows no escapes and reads the run doubled.
std::wstring AsReadBack(const std::wstring& path) {
    const size_t keep = path.find_last_not_of(L'\\') + 1;  // npos + 1 == 0: all backslashes
    return path + std::wstring(path.size() - keep, L'\\');
}

// What the builder refuses: a line the bridge would read otherwise.
bool PathFits(const std::wstring& path) {
    return path.find(L'"') == std::wstring::npos && path.find(L'\0') == std::wstring::npos &&
           !path.starts_with(L'/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes: the window handle (4), five lengths in UTF-16 code units, then
    // the bridge's path, the library, the INF, the hardware ID and the
    // exchange file (empty: an install, otherwise a probe), two bytes a unit.
    if (size < 9) return 0;
    core::BridgeRequest request;
    request.ownerWindow = static_cast<int32_t>(data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24));
    std::wstring* texts[] = {&request.bridgePath, &request.dll, &request.inf, &request.hwid, &request.exchangeFile};
    size_t at = 9;
    for (size_t i = 0; i < 5; ++i) {
        const size_t bytes = std::min<size_t>(data[4 + i] % 64 * 2, size - at);
        *texts[i] = Utf16FromBytes(data + at, bytes);
        at += bytes;
    }

    const auto line = core::BuildBridgeCommandLine(request);
    const bool fits = core::HardwareIdFitsBridgeCommandLine(request.hwid) && PathFits(request.bridgePath) &&
                      PathFits(request.dll) && PathFits(request.inf) && PathFits(request.exchangeFile);
    if (line.has_value() != fits) __builtin_trap();
    if (!line) return 0;

    // The bridge gets the line as zero-terminated text.
    std::vector<std::wstring> tokens = core::SplitCommandLine(line->c_str());
    if (tokens.empty() || tokens.front() != AsReadBack(request.bridgePath)) __builtin_trap();
    tokens.erase(tokens.begin());
    const core::BridgeCommandLine back = core::ParseBridgeCommandLine(tokens);
    if (back.dll != AsReadBack(request.dll) || back.inf != AsReadBack(request.inf) || back.hwid != request.hwid ||
        back.findHwid != AsReadBack(request.exchangeFile) ||
        back.handle != static_cast<uint32_t>(request.ownerWindow) || back.probeMode() == request.exchangeFile.empty())
        __builtin_trap();
    return 0;
}
