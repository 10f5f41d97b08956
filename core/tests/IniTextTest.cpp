// INI text looked up with the profile functions' rules.
#include "core/IniText.h"

#include <gtest/gtest.h>

namespace {

const wchar_t kText[] =
    L"loose=before any section\r\n"
    L"[ Main ]\r\n"
    L"  Name =  Model One  \r\n"
    L"name=second wins never\r\n"
    L"Quoted=\"  in quotes  \"\r\n"
    L"Single='x'\r\n"
    L"Mixed=\"x'\r\n"
    L"Lone=\"\r\n"
    L"Empty=\r\n"
    L"NoEquals\r\n"
    L"NoEquals=a later line with a value\r\n"
    L"; Comment=a key like any other\r\n"
    L"Eq=a=b\n"
    L"\x1a\v Spaced \f=\t v \x1a\r\n"
    L"Wide=\x3000v\x3000\r\n"
    L"[Unclosed\r\n"
    L"InMain=the line above is a key of this section\r\n"
    L"[main]\r\n"
    L"Other=in the second section of the same name\r\n"
    L"[Empty section]\r\n"
    L"[A]B] text after the last bracket\r\n"
    L"k=in A]B\r\n"
    L"[]\r\n"
    L"k=in a section without a name\r\n"
    L"[Cr]\rOne=1\rTwo=2\r\r"
    L"[Lf]\nThree=3\n"
    L"[Last]\r\n"
    L"k=v";

TEST(IniText, LookupRules) {
    core::TIniText ini(kText);
    struct Case { const wchar_t* section; const wchar_t* key; const wchar_t* expected; };
    const Case cases[] = {
        {L"MAIN", L"name", L"Model One"},   // case and blanks do not matter; the first key wins
        {L" Main ", L" Name\t", L"Model One"},
        {L"Main", L"Quoted", L"in quotes"},
        {L"Main", L"Single", L"x"},
        {L"Main", L"Mixed", L"\"x'"},        // quotes must match to be dropped
        {L"Main", L"Lone", L"\""},
        {L"Main", L"Empty", L""},            // present but empty: empty, not the default
        {L"Main", L"NoEquals", L"(def)"},    // a key without "=" has no value: the default
        {L"Main", L"; Comment", L"a key like any other"},
        {L"Main", L"Eq", L"a=b"},
        {L"Main", L"Spaced", L"v"},          // tab to carriage return, and ^Z, count as blanks
        {L"Main", L"Wide", L"\x3000v\x3000"},  // other spaces do not
        {L"Main", L"[Unclosed", L"(def)"},
        {L"Main", L"InMain", L"the line above is a key of this section"},
        {L"Main", L"Other", L"(def)"},       // only the first section of a name is searched
        {L"Unclosed", L"InMain", L"(def)"},
        {L"A]B", L"k", L"in A]B"},           // the name runs to the last "]"
        {L"A", L"k", L"(def)"},
        {L"", L"loose", L"before any section"},
        {L"", L"k", L"(def)"},               // "[]" comes after the lines before any section
        {L"Cr", L"One", L"1"},               // a carriage return alone ends a line
        {L"Cr", L"Two", L"2"},
        {L"Lf", L"Three", L"3"},
        {L"Last", L"k", L"v"},
        {L"Missing", L"k", L"(def)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "section of length " << wcslen(c.section) << ", key of length "
                                        << wcslen(c.key));
        EXPECT_EQ(ini.ReadString(c.section, c.key, L"(def)"), c.expected);
    }
    // A section without a name is not listed.
    const std::vector<std::wstring> names = {L"Main", L"main", L"Empty section", L"A]B", L"Cr", L"Lf", L"Last"};
    EXPECT_EQ(ini.SectionNames(), names);
}

TEST(IniText, LongValuesAreCut) {
    core::TIniText ini(L"[s]\nk=" + std::wstring(5000, L'v'));
    EXPECT_EQ(ini.ReadString(L"s", L"k", L"").size(), core::kIniValueLimit);
}

}  // namespace
