// Print-offset arithmetic of the offset page.
#include "core/OffsetText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace core {
namespace {

int32_t Clamp(int64_t v) {
    if (v >= kOffsetLimit) return kOffsetLimit;
    if (v <= -kOffsetLimit) return -kOffsetLimit;
    return static_cast<int32_t>(v);
}

constexpr double kMmTenthsPerHundredthInch = 2.54;

}  // namespace

std::string FormatOffsetText(int32_t offset, bool inches) {
    double shown = offset / 100.0;
    if (inches) shown /= 2.54;
    // Always a "." whatever locale the host process has set: the page reads
    // its own text back and accepts no other decimal mark.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, shown, std::chars_format::fixed, 2);
    if (ec != std::errc()) return "0.00";
    return std::string(buf, end);
}

int32_t StepOffsetValue(int32_t offset, bool inches, bool up) {
    if (!inches) return Clamp(int64_t(offset) + (up ? 1 : -1));
    // Each stage is kept in single precision; the rounding of 2.54 that this
    // gives is what the page has always shown and stored.
    float t = static_cast<float>(offset / kMmTenthsPerHundredthInch + (up ? 1.0 : -1.0));
    t = static_cast<float>(double(t) * kMmTenthsPerHundredthInch);
    t = t > 0 ? std::ceil(t) : std::floor(t);
    if (t >= float(kOffsetLimit)) return kOffsetLimit;
    if (t <= -float(kOffsetLimit)) return -kOffsetLimit;
    return static_cast<int32_t>(t);
}

int CountInvalidOffsetChars(std::wstring_view text) {
    int invalid = 0;
    int dots = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'.') ++dots;
        const bool ok = (c == L'-' && i == 0) || (c >= L'0' && c <= L'9') || (c == L'.' && dots == 1);
        if (!ok) ++invalid;
    }
    return invalid;
}

OffsetInput ParseOffsetInput(std::wstring_view text, bool inches) {
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 0x7F) break;
        narrow.push_back(static_cast<char>(c));
    }
    float number = 0;
    // from_chars reads like scanf's %f but ignores the process locale.
    const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), number);
    if (ec != std::errc()) number = 0;
    (void)end;
    const float scale = inches ? 254.0f : 100.0f;
    const float scaled = std::trunc(number * scale);
    OffsetInput r;
    if (scaled > float(kOffsetLimit)) {
        r.value = kOffsetLimit;
        r.outOfRange = true;
    } else if (scaled < -float(kOffsetLimit)) {
        r.value = -kOffsetLimit;
        r.outOfRange = true;
    } else {
        r.value = static_cast<int32_t>(scaled);
    }
    return r;
}

int32_t ParseDecimal(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        v = v * 10 + (text[i] - L'0');
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) v = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

}  // namespace core
