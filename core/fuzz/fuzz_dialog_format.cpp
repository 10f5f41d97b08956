// Fuzzes the filling of dialog-text placeholders: any text of the language
// file, with a text and a number to fill.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/DialogFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring format;
    for (size_t i = 0; i + 1 < size; i += 2) format.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    const std::wstring out = core::FormatDialogText(format, {L"name", 0xE000020Bu, L"port"});
    // Each placeholder grows by at most its 64-character field; nothing else adds text.
    if (out.size() > format.size() * 65 + 16) __builtin_trap();
    // A text without "%" comes back unchanged.
    if (format.find(L'%') == std::wstring::npos && out != format) __builtin_trap();
    return 0;
}
