// Compressed data in the zlib format (a deflate stream with its header and
// check value), as PNG files store their pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace core {

// Inflates the zlib stream at the start of `stream` into `out` (replaced),
// which grows to at most `limit` bytes. False for a stream that is damaged
// (a bad header, a preset dictionary, an invalid code, a distance before
// the start), that ends before its last block or check value, whose check
// value does not match, or that would inflate past the limit. Bytes after
// the stream are not looked at.
bool InflateZlib(std::string_view stream, std::vector<uint8_t>& out, size_t limit);

}  // namespace core
