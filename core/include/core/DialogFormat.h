// Filling the placeholders of the language file's dialog texts ("%s", "%d",
// "0x%.8x") without ever using a text as a C format string.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace core {

// One value for a placeholder: a text or a number.
struct TFormatArg {
    TFormatArg(std::wstring text) : Text(std::move(text)) {}  // NOLINT: converts as a printf argument would
    TFormatArg(const wchar_t* text) : Text(text ? text : L"") {}
    template <typename N, typename = std::enable_if_t<std::is_integral_v<N>>>
    TFormatArg(N number) : Number(static_cast<int64_t>(number)), IsNumber(true) {}  // NOLINT: as a printf argument

    std::wstring Text;
    int64_t Number = 0;
    bool IsNumber = false;
};

// Replaces each placeholder %[-][width][.precision]type (type s, d, u or x,
// in either case; x gives upper-case digits) by the next value, in order,
// and "%%" by "%". A text value in a number's place, a number in a text's
// place, a placeholder without a value left and anything else after "%"
// stay as they stand. Widths and precisions above 64 count as 64.
std::wstring FormatDialogText(const std::wstring& format, std::initializer_list<TFormatArg> args);

}  // namespace core
