// Printer-description (GPD) version lines, dotted versions and their comparison.
#include "core/GpdVersion.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace core {

namespace {

// Finds the version a printer description declares, and compares dotted versions number by number.
// GpdFileVersion cuts the text into lines and has GpdVersionOfLine test each one.
// CompareInstalledVersion splits both sides with SplitDottedVersion and reads the pieces with
// ParseVersionComponent, stopping at the first difference or unreadable piece. InfKeyNamesModel
// stands apart and compares a key with a model name, quoted or not.
constexpr std::string_view kGpdVersionPrefix = "*GPDFileVersion: \"";
// The closing quote must lie within this many characters after the prefix, so a version of up to
// nine characters can be read.
constexpr size_t kVersionWindow = 10;

// Characters compare as unsigned code units, as they do on Windows (wchar_t
// is signed on some platforms).
uint32_t Unit(wchar_t c) { return static_cast<uint32_t>(c) & 0xFFFFu; }
// NUL is not a blank: it ends the text in SplitDottedVersion, and skipping it would read on behind
// the end.
bool IsBlank(wchar_t c) { return Unit(c) >= 1 && Unit(c) <= L' '; }

}  // namespace

std::optional<std::string> GpdVersionOfLine(std::string_view line) {
    // The prefix must start the line and match exactly; substr shortens itself on a short line,
    // which then simply differs.
    if (line.substr(0, kGpdVersionPrefix.size()) != kGpdVersionPrefix) return std::nullopt;
    const std::string_view window = line.substr(kGpdVersionPrefix.size(), kVersionWindow);
    const size_t quote = window.find('"');
    // An empty version differs from nullopt: the line did carry the prefix, but no closing quote
    // was found in the window.
    if (quote == std::string_view::npos) return std::string();
    return std::string(window.substr(0, quote));
}

std::optional<std::string> GpdFileVersion(std::string_view text) {
    std::optional<std::string> version;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        // A later version line replaces an earlier one, even when its own version is empty.
        if (auto v = GpdVersionOfLine(text.substr(pos, end - pos))) version = std::move(v);
        pos = end;
        // Taking CR and then LF makes a CRLF pair one line end. One of the two is always present
        // here unless the text is over, so each round moves on.
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return version;
}

std::vector<std::wstring> SplitDottedVersion(std::wstring_view v) {
    std::vector<std::wstring> items;
    size_t p = 0;
    auto skipBlanks = [&] {
        while (p < v.size() && IsBlank(v[p])) ++p;
    };
    skipBlanks();
    // Blanks separate items as dots do, so "1 2" gives two. Quotes protect dots and blanks:
    // 6.1."a""b". gives 6, 1, a"b and an empty item for the trailing dot.
    while (p < v.size() && v[p] != L'\0') {
        std::wstring item;
        if (v[p] == L'"') {
            ++p;
            while (p < v.size()) {
                if (v[p] == L'"') {
                    if (p + 1 < v.size() && v[p + 1] == L'"') {
                        item.push_back(L'"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item.push_back(v[p++]);
            }
        } else {
            const size_t start = p;
            while (p < v.size() && Unit(v[p]) > L' ' && v[p] != L'.') ++p;
            item.assign(v.substr(start, p - start));
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (p < v.size() && v[p] == L'.') {
            // A trailing delimiter stands for one more, empty item.
            if (p + 1 >= v.size() || v[p + 1] == L'\0') items.emplace_back();
            do ++p;
            while (p < v.size() && IsBlank(v[p]));
        }
    }
    return items;
}

std::optional<int> ParseVersionComponent(std::wstring_view text) {
    size_t p = 0;
    while (p < text.size() && text[p] == L' ') ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == L'+' || text[p] == L'-')) negative = text[p++] == L'-';
    // An empty text or a lone sign is not a number.
    if (p >= text.size()) return std::nullopt;
    long long value = 0;
    for (; p < text.size(); ++p) {
        if (text[p] < L'0' || text[p] > L'9') return std::nullopt;
        value = value * 10 + (text[p] - L'0');
        // One above INT_MAX passes here so that "-2147483648" can be read; the range check after
        // the sign refuses the same digits without a minus. Stopping at once also keeps value from
        // overflowing on long input.
        if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

VersionAge CompareInstalledVersion(std::wstring_view installed, std::wstring_view required) {
    const auto have = SplitDottedVersion(installed);
    const auto want = SplitDottedVersion(required);
    VersionAge age;
    const size_t n = std::min(have.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
        const auto a = ParseVersionComponent(have[i]);
        // The installed side is checked first, so if both components at this position are
        // unreadable, the installed one is reported. Components after the first difference are not
        // parsed.
        if (!a) {
            age.badComponent = have[i];
            return age;
        }
        const auto b = ParseVersionComponent(want[i]);
        if (!b) {
            age.badComponent = want[i];
            return age;
        }
        // Numbers are compared, not text: installed 5.10 is not older than required 5.9.
        if (*a != *b) {
            age.older = *a < *b;
            return age;
        }
    }
    // Components beyond the shorter version are not looked at, so 6.1 against 6.1.5 ends here
    // without a difference.
    return age;
}

bool InfKeyNamesModel(std::wstring_view key, std::wstring_view model) {
    if (key == model) return true;
    // The length check comes first, so front and back are not called on an empty key.
    return key.size() == model.size() + 2 && key.front() == L'"' && key.back() == L'"' &&
           key.substr(1, model.size()) == model;
}

}  // namespace core
