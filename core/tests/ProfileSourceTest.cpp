// Numbers and booleans as the INI readers take them.
#include "core/ProfileSource.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of wide strings to core::ParseIniInteger with -5 as the default and compares each
// result: signed decimal text and hexadecimal text after $ or 0x gives a number, and text that
// does not fit as a whole gives the default.
TEST(IniInteger, ParsesLikeTheIniReader) {
    struct Case { const wchar_t* text; int expected; };
    const Case cases[] = {
        {L"20", 20},       {L" 7 ", 7},     {L"-12", -12},     {L"+3", 3},
        {L"$1F", 31},      {L"0x1f", 31},   {L"0X10", 16},     {L"$FFFFFFFF", -1},
        {L"2147483647", 2147483647},        {L"-2147483648", -2147483647 - 1},
        {L"2147483648", -5}, {L"$100000000", -5},                // out of range: default
        {L"", -5},         {L"true", -5},   {L"yes", -5},      {L"12abc", -5},
        {L"0x", -5},       {L"$", -5},      {L"1 2", -5},      {L"-", -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted row stands for -5, so that result can only be the default coming back.
        EXPECT_EQ(core::ParseIniInteger(c.text, -5), c.expected);
    }
}

}  // namespace
