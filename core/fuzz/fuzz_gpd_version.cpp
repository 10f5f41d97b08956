// Fuzzes the GPD version reader with arbitrary file bytes and the version comparison with what it finds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/GpdVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string version = core::GpdFileVersion(text).value_or("");
    if (version.size() >= 10) __builtin_trap();  // longer versions must read as empty
    std::wstring wide(version.begin(), version.end());
    (void)core::CompareInstalledVersion(wide, L"1.0.0.5");
    std::wstring all;
    for (size_t i = 0; i < size; ++i) all.push_back(static_cast<wchar_t>(data[i]));
    (void)core::SplitDottedVersion(all);
    return 0;
}
