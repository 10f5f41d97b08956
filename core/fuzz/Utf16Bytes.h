// Fuzz input read as text the way Windows hands it over: two bytes per UTF-16 code unit, low byte first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A trailing odd byte is dropped.
inline std::wstring Utf16FromBytes(const uint8_t* data, size_t size) {
    std::wstring text;
    text.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    return text;
}
