// Filling dialog-text placeholders in order, by a small fixed grammar.
#include "core/DialogFormat.h"

#include <algorithm>
#include <vector>

namespace core {
namespace {

// Fills printf-like placeholders in a text from a list of arguments, taken strictly in order. One
// scan copies ordinary characters, reads width and precision through ReadNumber, and turns numbers
// into text through Digits. An argument is used up only when the placeholder's type fits it;
// otherwise the placeholder remains in the text and the same argument waits for the next one. This
// constant caps width and precision alike.
constexpr size_t kMaxField = 64;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads a decimal number at `i`, capped; false when there is none.
bool ReadNumber(const std::wstring& s, size_t& i, size_t& value) {
    if (i >= s.size() || !IsDigit(s[i])) return false;
    value = 0;
    while (i < s.size() && IsDigit(s[i])) {
        // Capping at each digit keeps a long run from overflowing: "999" goes 9, 64, 64. The loop
        // still consumes all the digits, so the type letter is found behind them.
        value = std::min(kMaxField, value * 10 + static_cast<size_t>(s[i] - L'0'));
        ++i;
    }
    return true;
}

std::wstring Digits(uint64_t value, unsigned base) {
    std::wstring digits;
    // The body runs once even for zero, which therefore gives "0" and not an empty text.
    do {
        const unsigned d = static_cast<unsigned>(value % base);
        digits.insert(digits.begin(), static_cast<wchar_t>(d < 10 ? L'0' + d : L'A' + d - 10));
        value /= base;
    } while (value != 0);
    return digits;
}

}  // namespace

std::wstring FormatDialogText(const std::wstring& format, std::initializer_list<TFormatArg> args) {
    // The pointers refer to the elements behind args, which outlive this call, so no argument is
    // copied.
    const std::vector<const TFormatArg*> values = [&] {
        std::vector<const TFormatArg*> v;
        for (const auto& a : args) v.push_back(&a);
        return v;
    }();
    size_t next = 0;
    std::wstring out;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != L'%') {
            out.push_back(format[i++]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            out.push_back(L'%');
            i += 2;
            continue;
        }
        // %[-][width][.precision]type
        size_t j = i + 1;
        const bool left = j < format.size() && format[j] == L'-';
        if (left) ++j;
        size_t width = 0, precision = 0;
        // The result can be ignored: without digits, width keeps its 0 and j does not move.
        ReadNumber(format, j, width);
        bool hasPrecision = false;
        if (j < format.size() && format[j] == L'.') {
            ++j;
            hasPrecision = ReadNumber(format, j, precision);
            // A dot without digits means precision 0, so "%.s" uses up its argument and adds no
            // text.
            if (!hasPrecision) precision = 0, hasPrecision = true;
        }
        // Setting this bit makes an ASCII capital small, so %X is read as %x. Hex digits come out
        // as capitals for both.
        const wchar_t type = j < format.size() ? static_cast<wchar_t>(format[j] | 0x20) : L'\0';
        const bool known = type == L's' || type == L'd' || type == L'u' || type == L'x';
        const TFormatArg* arg = next < values.size() ? values[next] : nullptr;
        // Only the percent sign is copied here; the scan then passes over the rest as ordinary
        // text, and next stays where it is.
        if (!known || !arg || arg->IsNumber != (type != L's')) {
            out.push_back(format[i++]);  // not a placeholder this text fills: it stands as written
            continue;
        }
        ++next;
        std::wstring field;
        if (type == L's') {
            field = arg->Text;
            if (hasPrecision && field.size() > precision) field.resize(precision);
        } else {
            const bool negative = type == L'd' && arg->Number < 0;
            // Adding 1 before the negation lets the lowest value be handled without overflow: -5
            // becomes 4, then 5. For u and x only the low 32 bits count, so -1 gives 4294967295
            // and FFFFFFFF.
            const uint64_t magnitude = type == L'x'   ? static_cast<uint64_t>(static_cast<uint32_t>(arg->Number))
                                       : negative     ? static_cast<uint64_t>(-(arg->Number + 1)) + 1
                                       : type == L'u' ? static_cast<uint64_t>(static_cast<uint32_t>(arg->Number))
                                                      : static_cast<uint64_t>(arg->Number);
            field = Digits(magnitude, type == L'x' ? 16 : 10);
            // Zeros go in before the sign is added, so "%.3d" with -5 gives "-005".
            if (hasPrecision && field.size() < precision) field.insert(0, precision - field.size(), L'0');
            if (negative) field.insert(field.begin(), L'-');
        }
        // Width only pads and does not shorten. "%-6.3d" with -5 gives "-005" and two blanks.
        if (field.size() < width) field.insert(left ? field.end() : field.begin(), width - field.size(), L' ');
        out += field;
        i = j + 1;
    }
    return out;
}

}  // namespace core
