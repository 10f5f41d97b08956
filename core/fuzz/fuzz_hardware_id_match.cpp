// Fuzzes the hardware-ID match and the bounded copies over raw list bytes.
#include "core/HardwareIdMatch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // First byte: length of the wanted ID; second: code page kind; the rest: the list.
    const size_t wantedLen = data[0] % 64;
    core::LeadByteTable lead{};
    if (data[1] & 1)
        for (int b = 0x81; b <= 0xFE; ++b) lead[b] = true;
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string_view wanted = rest.substr(0, std::min(wantedLen, rest.size()));
    const std::string_view list = rest.substr(wanted.size());
    const auto at = core::FindHardwareIdMatch(list, wanted.substr(0, wanted.find('\0')), lead);
    if (at && *at >= list.size()) __builtin_trap();
    char buffer[16];
    core::CopyToBuffer(buffer, sizeof buffer, core::FirstListEntry(list), lead);
    if (std::memchr(buffer, 0, sizeof buffer) == nullptr) __builtin_trap();
    (void)core::IsRootInstanceId(list);
    (void)core::PortNameForInstance(list);
    return 0;
}
