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
    L"; Comment=hidden\r\n"
    L"Eq=a=b\n"
    L"[main]\r\n"
    L"Other=in the second section of the same name\r\n"
    L"[Empty section]\r\n"
    L"[Unclosed\r\n"
    L"k=v";

TEST(IniText, LookupRules) {
    core::TIniText ini(kText);
    struct Case { const wchar_t* section; const wchar_t* key; const wchar_t* expected; };
    const Case cases[] = {
        {L"MAIN", L"name", L"Model One"},   // case and blanks do not matter; the first key wins
        {L"Main", L"Quoted", L"in quotes"},
        {L"Main", L"Single", L"x"},
        {L"Main", L"Mixed", L"\"x'"},        // quotes must match to be dropped
        {L"Main", L"Lone", L"\""},
        {L"Main", L"Empty", L""},            // present but empty: empty, not the default
        {L"Main", L"NoEquals", L""},
        {L"Main", L"; Comment", L"(def)"},
        {L"Main", L"Eq", L"a=b"},
        {L"Main", L"Other", L"(def)"},       // only the first section of a name is searched
        {L"Main", L"loose", L"(def)"},
        {L"Unclosed", L"k", L"v"},
        {L"Missing", L"k", L"(def)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key of length " << wcslen(c.key));
        EXPECT_EQ(ini.ReadString(c.section, c.key, L"(def)"), c.expected);
    }
    const std::vector<std::wstring> names = {L"Main", L"main", L"Empty section", L"Unclosed"};
    EXPECT_EQ(ini.SectionNames(), names);
}

TEST(IniText, LongValuesAreCut) {
    core::TIniText ini(L"[s]\nk=" + std::wstring(5000, L'v'));
    EXPECT_EQ(ini.ReadString(L"s", L"k", L"").size(), core::kIniValueLimit);
}

}  // namespace
