// PNG pictures read into the pixels a window draws: 32-bit rows of blue,
// green, red and alpha, the colours premultiplied by the alpha (rounded),
// top row first.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace core {

struct TPngPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * 4 bytes a row
};

// The file starts with the PNG signature.
bool IsPng(std::string_view file);

// Every standard PNG picture: each colour type and bit depth (16-bit
// samples keep their high byte), interlaced or not, with its transparency
// chunk. Nothing for a file that is damaged (a critical chunk's check
// value, the compressed data), that breaks the format's rules (chunk order,
// an unknown critical chunk, a palette index past the palette), or that is
// larger than `maxSide` on a side.
std::optional<TPngPicture> DecodePng(std::string_view file, uint32_t maxSide);

// The same into memory of the caller's: `destination` is asked once the
// picture's size is known for width * height * 4 bytes (written in full
// when the picture is read), and may give none. False where DecodePng gives
// nothing, or when no memory was given.
bool DecodePng(std::string_view file, uint32_t maxSide,
               const std::function<uint8_t*(uint32_t width, uint32_t height)>& destination);

}  // namespace core
