// Files the program carries packed (its embedded libraries and helper): the
// unpacked size as a 32-bit little-endian number, then the bytes in the
// system's LZNT1 form (cmake/lznt1.py packs them at build time).
#pragma once
#include <cstddef>
#include <string>

// The unpacked bytes into `out`; false (and `out` empty) when `packed` is
// not such a file or does not unpack to the size it names.
bool UnpackLznt1(const void* packed, size_t size, std::string& out);
