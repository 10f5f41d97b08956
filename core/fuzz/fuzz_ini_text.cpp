// Fuzzes the in-memory INI reader with arbitrary UTF-16 text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/IniText.h"

// Builds the text from little-endian byte pairs, dropping an odd last byte, then looks up a fixed
// key and the section's own name in each listed section.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    core::TIniText ini(text);
    const auto names = ini.SectionNames();
    for (const auto& n : names) {
        (void)ini.ReadString(n, L"PrinterName", L"d");
        (void)ini.ReadString(n, n, L"");
    }
    return 0;
}
