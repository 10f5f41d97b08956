// Print-offset arithmetic: display text, arrow steps, typed-text checks, stored decimals.
#include "core/OffsetText.h"

#include <gtest/gtest.h>

namespace {

// Offsets are whole hundredths of a centimetre, so 254 reads 2.54 cm or 1.00 inch. The sign is
// kept even when the digits come out as zero: -1 in inches reads -0.00.
TEST(OffsetText, DisplayTable) {
    struct Case { int32_t offset; bool inches; const char* text; };
    const Case cases[] = {
        {0, false, "0.00"},   {-50, false, "-0.50"}, {254, false, "2.54"}, {123, false, "1.23"},
        {100, true, "0.39"},  {254, true, "1.00"},   {-254, true, "-1.00"}, {3, true, "0.01"},
        {1, true, "0.00"},    {-1, true, "-0.00"},   {99, false, "0.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << (c.inches ? " in" : " cm"));
        EXPECT_EQ(core::FormatOffsetText(c.offset, c.inches), c.text);
    }
}

// A step is 1 in centimetres and 3 in inches, and the result is held within -254 to 254. A start
// beyond the range lands on the limit: 300 down gives 254, not 299. The rows with the largest and
// smallest int32_t fail if the step is added in 32 bits before limiting.
TEST(OffsetText, StepTable) {
    struct Case { int32_t offset; bool inches; bool up; int32_t result; };
    const Case cases[] = {
        {0, false, true, 1},      {0, false, false, -1},     {254, false, true, 254},  {-254, false, false, -254},
        {253, false, true, 254},  {300, false, false, 254},  {0, true, true, 3},       {0, true, false, -3},
        {-2, true, true, 1},      {-1, false, true, 0},      {2, true, true, 5},       {254, true, true, 254},
        {-254, true, false, -254}, {100, true, true, 103},   {2147483647, false, true, 254},
        {-2147483647 - 1, false, false, -254}, {2147483647, true, true, 254}, {-2147483647 - 1, true, false, -254},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << (c.inches ? " in" : " cm") << (c.up ? " up" : " down"));
        EXPECT_EQ(core::StepOffsetValue(c.offset, c.inches, c.up), c.result);
    }
}

// A minus counts as valid only in first place, and a dot only the first time. In "x.y." the two
// letters and the second dot make 3. A lone "-" or "." passes here, and the parser below reads it
// as 0.
TEST(OffsetText, InvalidCharacterTable) {
    struct Case { const wchar_t* text; int invalid; };
    const Case cases[] = {
        {L"1.5", 0}, {L"-0.25", 0}, {L"-", 0}, {L".", 0}, {L"007", 0},
        {L"1..", 1}, {L"1...", 2}, {L"0.5x", 1}, {L"1-", 1}, {L"--1", 1},
        {L" 1", 1},  {L"1e5", 1}, {L"x.y.", 3}, {L"\x4E00", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.invalid);
        EXPECT_EQ(core::CountInvalidOffsetChars(c.text), c.invalid);
    }
}

// Fractions of a hundredth are dropped: 0.01 inch is 2.54 and gives 2, and 2.541 cm gives 254
// without being flagged. 1.5 inches would be 381, so it is cut to 254 and flagged. Text and value
// do not always round-trip in inches: 100 is shown as 0.39, but 0.39 is read as 99.
TEST(OffsetText, TypedValueTable) {
    struct Case { const wchar_t* text; bool inches; int32_t value; bool outOfRange; };
    const Case cases[] = {
        {L"1.5", false, 150, false}, {L"1.5", true, 254, true},   {L"0.5", false, 50, false},
        {L"-", false, 0, false},     {L".", true, 0, false},      {L"0.01", true, 2, false},
        {L"0.39", true, 99, false},  {L"0.99", false, 99, false}, {L"2.54", false, 254, false},
        {L"2.55", false, 254, true}, {L"-3", false, -254, true},  {L"1.00", true, 254, false},
        {L"-1", true, -254, false},  {L"2.541", false, 254, false}, {L"1.", false, 100, false},
        {L"9999999999999999999999999999999", false, 254, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.inches ? " in" : " cm"));
        const auto r = core::ParseOffsetInput(c.text, c.inches);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.outOfRange, c.outOfRange);
    }
}

// Reads optional blanks, one sign and then digits up to the first other character, so "- 5" stops
// at the blank and gives 0. A leading zero does not mean octal, and numbers too large stop at the
// int32_t limits instead of wrapping.
TEST(OffsetText, DecimalTable) {
    struct Case { const wchar_t* text; int32_t value; };
    const Case cases[] = {
        {L"123", 123},    {L"-12", -12},     {L"12abc", 12},  {L"abc", 0},     {L"", 0},
        {L"  \t+7", 7},   {L"- 5", 0},       {L"0300", 300},  {L"99999999999", 2147483647},
        {L"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        EXPECT_EQ(core::ParseDecimal(c.text), c.value);
    }
}

}  // namespace
