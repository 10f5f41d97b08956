// DriverVer values of INF files: splitting, date reading and the newer-or-older comparison.
#include "core/InfVersion.h"

#include <algorithm>

namespace core {
namespace {

// Decides which of two DriverVer values is newer. CompareDriverVer splits each value into date and
// version, breaks the versions into items and compares these as numbers. Only when the versions
// tie are the dates turned into day counts and compared, and only then can an unreadable date
// raise an error. This constant limits how much of the version text is used.
constexpr size_t kVersionChars = 25;

// NUL is left out because SplitDelimitedText uses it as its end mark; TrimBlanks, by contrast,
// strips NULs as well.
bool IsBlank(wchar_t c) { return c >= 1 && c <= L' '; }

std::wstring_view TrimBlanks(std::wstring_view s) {
    while (!s.empty() && s.front() <= L' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= L' ') s.remove_suffix(1);
    return s;
}

// A whole text of decimal digits with an optional sign, within 32 bits.
std::optional<int32_t> ParseDecimal(std::wstring_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == L'+' || s.front() == L'-')) {
        negative = s.front() == L'-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    int64_t value = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + (c - L'0');
        // 2147483648 must pass here, since with a minus it is the lowest 32-bit value; without one
        // it is refused further down.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<int32_t>(value);
}

// Days from 1 January of year 1 (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last. DriverDateDays passes only years from 1 up, so y is not negative and the
    // plain division holds.
    y -= m <= 2;
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    // Five months from March on have 31+30+31+30+31 = 153 days, which the formula spreads in whole
    // numbers. 1 March gives 0 and 1 January gives 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Every 400 years have the same 146097 days.
    return era * 146097 + doe;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::vector<std::wstring> VersionItems(std::wstring version) {
    // Dots and commas both separate items. Padding to four items with "0" makes 6.1 equal to
    // 6.1.0.0.
    std::replace(version.begin(), version.end(), L'.', L',');
    std::vector<std::wstring> items = SplitDelimitedText(version, L',');
    while (items.size() < 4) items.push_back(L"0");
    return items;
}

}  // namespace

DriverVerParts SplitDriverVer(std::wstring_view value) {
    DriverVerParts parts;
    const size_t comma = value.find(L',');
    // Without a comma the whole value is the version and the date stays empty, which matters only
    // if the versions tie.
    if (comma != std::wstring_view::npos) {
        parts.date = std::wstring(value.substr(0, comma));
        value.remove_prefix(comma + 1);
    }
    // The cut comes before the trim, so leading blanks use up some of the characters allowed.
    parts.version = std::wstring(TrimBlanks(value.substr(0, kVersionChars)));
    return parts;
}

std::vector<std::wstring> SplitDelimitedText(std::wstring_view text, wchar_t delimiter) {
    // The reader works on zero-terminated text: a NUL ends it.
    text = text.substr(0, text.find(L'\0'));
    std::vector<std::wstring> items;
    size_t p = 0;
    // Reading past the end gives NUL, so the look-ahead at p + 1 needs no bounds check.
    const auto at = [&](size_t i) { return i < text.size() ? text[i] : L'\0'; };
    while (IsBlank(at(p))) ++p;
    while (at(p) != L'\0') {
        std::wstring item;
        if (at(p) == L'"') {
            ++p;
            while (at(p) != L'\0') {
                if (at(p) == L'"') {
                    ++p;
                    if (at(p) != L'"') break;  // a doubled quote stands for one
                }
                item.push_back(at(p++));
            }
        } else {
            const size_t start = p;
            while (at(p) > L' ' && at(p) != delimiter) ++p;
            item.assign(text.substr(start, p - start));
        }
        items.push_back(std::move(item));
        while (IsBlank(at(p))) ++p;
        if (at(p) == delimiter) {
            // A trailing delimiter stands for one more, empty item: "1,2," gives 1, 2 and an empty
            // one.
            if (at(p + 1) == L'\0') items.emplace_back();
            do ++p;
            while (IsBlank(at(p)));
        }
    }
    return items;
}

std::optional<int64_t> DriverDateDays(std::wstring_view date) {
    int32_t parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const size_t slash = date.find(L'/');
        // The order is month, day, year. The first two parts need a slash behind them; the third
        // ends at a slash or at the end, and anything after a third slash is ignored.
        if (i < 2 && slash == std::wstring_view::npos) return std::nullopt;
        const auto value = ParseDecimal(TrimBlanks(date.substr(0, slash)));
        if (!value) return std::nullopt;
        parts[i] = *value;
        date.remove_prefix(slash == std::wstring_view::npos ? date.size() : slash + 1);
    }
    const int month = parts[0], day = parts[1], year = parts[2];
    static constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
    // The month has to be checked before this line, as it serves as the index here. 2/29 passes
    // for 2000 but not for 1900.
    if (day > kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0)) return std::nullopt;
    return DaysFromCivil(year, month, day);
}

int CompareDriverVer(std::wstring_view first, std::wstring_view second) {
    const DriverVerParts a = SplitDriverVer(first), b = SplitDriverVer(second);
    const std::vector<std::wstring> va = VersionItems(a.version), vb = VersionItems(b.version);
    const size_t n = std::min(va.size(), vb.size());
    for (size_t i = 0; i < n; ++i) {
        // The subtraction is done in 64 bits, since two 32-bit values can differ by more than 32
        // bits hold. An item that is not a number counts as 0.
        const int64_t d = int64_t{ParseDecimal(va[i]).value_or(0)} - ParseDecimal(vb[i]).value_or(0);
        if (d != 0) return d > 0 ? 1 : -1;
    }
    // Because of the padding, this decides only when one side has more than four items: 1.2.3.4.0
    // is newer than 1.2.3.4.
    if (va.size() != vb.size()) return va.size() > vb.size() ? 1 : -1;

    const auto da = DriverDateDays(a.date), db = DriverDateDays(b.date);
    if (!da || !db) throw EInfVersionError(L"Inf DriverVer Format Error: INF1<" + a.date + L"> INF2<" + b.date + L">");
    const int64_t days = *da - *db;
    // Dates one day apart count as equal. The result is therefore no strict order for sorting: the
    // 1st equals the 2nd and the 2nd equals the 3rd, yet the 1st is older than the 3rd.
    return days > 1 ? 1 : days < -1 ? -1 : 0;
}

}  // namespace core
