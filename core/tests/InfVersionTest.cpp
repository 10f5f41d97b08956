// DriverVer comparison: version components, component counts, the one-day date rule and bad dates.
#include "core/InfVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(InfVersion, CompareTable) {
    struct Case { const wchar_t* first; const wchar_t* second; int result; };
    const Case cases[] = {
        {L"01/02/2014,1.0.0.5", L"06/30/2013,1.0.0.5", 1},   // same version, later date
        {L"01/02/2014,1.0.0.5", L"01/01/2014,1.0.0.5", 0},   // one day apart counts as equal
        {L"01/01/2014,1.0.0.5", L"01/02/2014,1.0.0.5", 0},
        {L"01/02/2014,1.0.0.5", L"12/31/2013,1.0.0.5", 1},   // two days, across a year
        {L"12/30/2013,1.0.0.5", L"01/02/2014,1.0.0.5", -1},
        {L"01/02/2014,1.0.0.5", L"01/02/2014,1.0.0.12", -1}, // numbers, not text
        {L"01/02/2014,1.0.0.12", L"01/02/2014,1.0.0.5", 1},
        {L"01/02/2014,2.0", L"06/30/2020,1.9.9.9", 1},        // the version decides before the date
        {L"01/02/2014,1.0", L"01/02/2014,1.0.0.0", 0},       // filled up to four components
        {L"01/02/2014,1.0", L"05/02/2014,1.0.0.0", -1},      // ...and on to the dates
        {L"01/02/2014,1.0.0.0.1", L"01/02/2014,1.0.0.0", 1}, // more components
        {L"01/02/2014,1.0.0.0", L"01/02/2014,1.0.0.0.0", -1},
        {L"01/02/2014,1.x.0.3", L"01/02/2014,1.0.0.3", 0},   // a component that is no number counts as 0
        {L"01/02/2014, 1.0.0.5 ", L"01/02/2014,1.0.0.5", 0}, // the version is trimmed
        {L"02/29/2012,1.0", L"02/27/2012,1.0", 1},           // a leap day is a date
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << L" against " << c.second);
        EXPECT_EQ(core::CompareDriverVer(c.first, c.second), c.result);
    }
}

TEST(InfVersion, SplitsDateAndVersionAtTheFirstComma) {
    struct Case { const wchar_t* value; const wchar_t* date; const wchar_t* version; };
    const Case cases[] = {
        {L"06/30/2013,1.0.0.5", L"06/30/2013", L"1.0.0.5"},
        {L"1.0.0.5", L"", L"1.0.0.5"},                                         // no comma: no date
        {L"06/30/2013,1.0.0.5,extra", L"06/30/2013", L"1.0.0.5,extra"},
        {L"d,1234567890123456789012345678", L"d", L"1234567890123456789012345"}, // at most 25 characters
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        const auto parts = core::SplitDriverVer(c.value);
        EXPECT_EQ(parts.date, c.date) << c.value;
        EXPECT_EQ(parts.version, c.version) << c.value;
    }
}

TEST(InfVersion, DelimitedTextTable) {
    using List = std::vector<std::wstring>;
    struct Case { const wchar_t* text; List items; };
    const Case cases[] = {
        {L"1,0,0,5", {L"1", L"0", L"0", L"5"}},
        {L"1,,2", {L"1", L"", L"2"}},
        {L"1,", {L"1", L""}},                    // a delimiter at the end adds an empty item
        {L"1 2,3", {L"1", L"2", L"3"}},          // blanks split too
        {L"  1 , 2", {L"1", L"2"}},
        {L"\"a b\",c", {L"a b", L"c"}},          // quotes keep blanks together
        {L"\"a\"\"b\"", {L"a\"b"}},
        {L"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(core::SplitDelimitedText(c.text, L','), c.items) << c.text;
}

TEST(InfVersion, UnreadableDatesRaiseTheFormatError) {
    struct Case { const wchar_t* first; const wchar_t* second; const wchar_t* message; };
    const Case cases[] = {
        // An INF without DriverVer against version 0.0.0.0 gets as far as the dates.
        {L"", L"06/30/2013,0.0.0.0", L"Inf DriverVer Format Error: INF1<> INF2<06/30/2013>"},
        {L"06/30,1.0", L"06/30/2013,1.0", L"Inf DriverVer Format Error: INF1<06/30> INF2<06/30/2013>"},
        {L"06/3x/2013,1.0", L"06/30/2013,1.0", L"Inf DriverVer Format Error: INF1<06/3x/2013> INF2<06/30/2013>"},
        {L"06/30/2013,1.0", L"02/30/2013,1.0", L"Inf DriverVer Format Error: INF1<06/30/2013> INF2<02/30/2013>"},
        {L"13/01/2013,1.0", L"06/30/2013,1.0", L"Inf DriverVer Format Error: INF1<13/01/2013> INF2<06/30/2013>"},
        {L"02/29/2013,1.0", L"06/30/2013,1.0", L"Inf DriverVer Format Error: INF1<02/29/2013> INF2<06/30/2013>"},
    };
    for (const auto& c : cases) {
        try {
            core::CompareDriverVer(c.first, c.second);
            ADD_FAILURE() << "no error for " << testing::PrintToString(std::wstring(c.first));
        } catch (const core::EInfVersionError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // A bad date is never read when the versions already differ.
    EXPECT_EQ(core::CompareDriverVer(L"bad,1.0.0.6", L"worse,1.0.0.5"), 1);
}

}  // namespace
