// DriverVer values of INF files: splitting, date reading and the newer-or-older comparison.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/UserError.h"

namespace core {

// Result of comparing two INF files when one of them does not exist.
inline constexpr int kInfFileMissing = 2147483647;

// A DriverVer date that cannot be read; the text names both dates.
class EInfVersionError : public EUserError {
public:
    using EUserError::EUserError;
};

// The two halves of "mm/dd/yyyy,a.b.c.d": the date is everything before the
// first comma (empty without a comma); the version is at most 25 characters
// after it (the first 25 without a comma), trimmed of blanks.
struct DriverVerParts {
    std::wstring date;
    std::wstring version;
};
DriverVerParts SplitDriverVer(std::wstring_view value);

// The installer's delimited-text reader: items end at the delimiter or at a
// blank or control character, blanks around items are skipped, an item in
// double quotes keeps blanks and delimiters (a doubled quote stands for one),
// and a delimiter at the very end adds an empty item.
std::vector<std::wstring> SplitDelimitedText(std::wstring_view text, wchar_t delimiter);

// Days since 1 January of year 1 for a date "month/day/year"; nothing when
// it has fewer than three parts, a part that is not a decimal number or an
// impossible calendar date (years 1 to 9999).
std::optional<int64_t> DriverDateDays(std::wstring_view date);

// Compares two DriverVer values: 1 when the first is newer, -1 when the
// second is, 0 when versions are equal and dates at most one day apart.
// Versions are filled to four components and compared as numbers (a
// component that is not a number counts as 0); with equal components the
// value with more components is newer. Equal versions fall to the dates,
// and a date that cannot be read raises EInfVersionError.
int CompareDriverVer(std::wstring_view first, std::wstring_view second);

}  // namespace core
