// Fuzzes the DriverVer comparison: two values separated by the first newline.
#include "core/InfVersion.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Splits the input into two wide texts, one byte per character, and traps when comparing them
// breaks antisymmetry, self-equality or the error-message prefix.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring first, second;
    std::wstring* side = &first;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' && side == &first) {
            side = &second;
            continue;
        }
        side->push_back(static_cast<wchar_t>(data[i]));
    }
    try {
        const int ab = core::CompareDriverVer(first, second);
        const int ba = core::CompareDriverVer(second, first);
        if (ab < -1 || ab > 1 || ab != -ba) __builtin_trap();
        if (core::CompareDriverVer(first, first) != 0) __builtin_trap();
    } catch (const core::EInfVersionError& e) {
        // A format error is an accepted outcome; rfind from position 0 tests only the start of the
        // message. Other exception types escape and end the run.
        if (e.Message().rfind(L"Inf DriverVer Format Error: INF1<", 0) != 0) __builtin_trap();
    }
    return 0;
}
