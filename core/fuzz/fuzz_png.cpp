// Fuzzes the PNG reader (and through it the zlib inflater) with arbitrary file bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Inflate.h"
#include "core/PngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    if (const auto picture = core::DecodePng(file, 512)) {
        if (picture->width == 0 || picture->height == 0 || picture->width > 512 || picture->height > 512) __builtin_trap();
        if (picture->pixels.size() != static_cast<size_t>(picture->width) * picture->height * 4) __builtin_trap();
        // Premultiplied: no colour is brighter than its pixel's alpha.
        for (size_t i = 0; i < picture->pixels.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (picture->pixels[i + c] > picture->pixels[i + 3]) __builtin_trap();
    }
    std::vector<uint8_t> out;
    if (core::InflateZlib(file, out, 1 << 16) && out.size() > (1 << 16)) __builtin_trap();
    return 0;
}
