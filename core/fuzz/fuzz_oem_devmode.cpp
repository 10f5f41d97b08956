// Fuzz target: the devmode operations over arbitrary section bytes, modes and buffer sizes.
#include "core/OemDevmode.h"
#include "core/OffsetText.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint32_t mode = data[0] % 6;               // 0 and 5 are refused
    uint32_t cbBufSize = data[1] % 33;               // output buffer size the host claims
    const size_t inSize = data[2] % 48;
    data += 3;
    size -= 3;
    // Exact-size copies so the sanitizer sees every stray byte.
    std::vector<uint8_t> in(data, data + std::min(size, inSize));
    data += in.size();
    size -= in.size();
    std::vector<uint8_t> out(cbBufSize);
    std::memcpy(out.data(), data, std::min<size_t>(size, out.size()));
    const auto before = out;
    const auto r = core::RunOemDevMode(mode, in.empty() ? nullptr : in.data(), in.size(),
                                       out.empty() ? nullptr : out.data(), cbBufSize);
    if (r.status != core::DevModeStatus::Ok && out != before) std::abort();
    if (mode == 4 && r.status == core::DevModeStatus::Ok && !out.empty()) {
        const auto dev = core::LoadKnownOemDev(out.data(), out.size());
        if (!dev || dev->dwDriverData > 100 || dev->dwAdvancedData > 100) std::abort();
    }
    // The same bytes as typed offset text.
    std::wstring text(in.begin(), in.end());
    if (core::CountInvalidOffsetChars(text) == 0) {
        const auto v = core::ParseOffsetInput(text, mode & 1);
        if (v.value < -core::kOffsetLimit || v.value > core::kOffsetLimit) std::abort();
    }
    (void)core::ParseDecimal(text);
    return 0;
}
