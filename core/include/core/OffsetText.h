// Print-offset arithmetic of the offset page: display text, steps, typed-text checks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Offsets are tenths of a millimetre, within -254 ... 254 (one inch either way).
inline constexpr int32_t kOffsetLimit = 254;

// The offset as the page shows it: centimetres or inches, two decimals
// after a "." (never the locale's decimal mark).
std::string FormatOffsetText(int32_t offset, bool inches);

// One arrow step: a tenth of a millimetre, or a hundredth of an inch rounded
// away from zero; the result is clamped to the range.
int32_t StepOffsetValue(int32_t offset, bool inches, bool up);

// The value a rejected entry is set to before one up-step brings it to 0.
inline int32_t ResetOffsetValue(bool inches) { return inches ? -2 : -1; }

// Characters of a typed offset that are not allowed: a minus sign anywhere
// but first, a second or later dot, anything but digits.
int CountInvalidOffsetChars(std::wstring_view text);

struct OffsetInput {
    int32_t value = 0;        // clamped to the range
    bool outOfRange = false;
};

// A typed offset (already free of invalid characters) in the current unit,
// read as a single-precision number and scaled by 100 or 254; text without a
// number gives 0.
OffsetInput ParseOffsetInput(std::wstring_view text, bool inches);

// Decimal text as stored in printer data and settings files: optional white
// space and sign, digits up to the first other character; no digits gives 0.
// Values beyond 32 bits saturate.
int32_t ParseDecimal(std::wstring_view text);

}  // namespace core
