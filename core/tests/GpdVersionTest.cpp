// GPD version lines, dotted-version comparison, INF model keys and argument quoting.
#include "core/ArgQuote.h"
#include "core/GpdVersion.h"

#include <gtest/gtest.h>

namespace {

// Covers the text rules that decide whether an installed driver file is older than a required one,
// plus INF key matching and argument quoting. A version is picked from the file's lines, split at
// its dots, and compared number by number until the first difference. Two kinds of "nothing" run
// through these steps: no value means no version line was found, while an empty string means a
// line was found but its version could not be used.
TEST(GpdVersion, LineTable) {
    struct Case { const char* line; std::optional<std::string> version; };
    const Case cases[] = {
        {"*GPDFileVersion: \"1.0.0.5\"", "1.0.0.5"},
        {"*GPDFileVersion: \"123456789\"", "123456789"},  // nine characters still fit
        {"*GPDFileVersion: \"10.0.10.10\"", ""},          // ten or more read as empty
        {"*GPDFileVersion: \"1.0", ""},                   // no closing quote
        {"*GPDFileVersion: \"\"", ""},
        {" *GPDFileVersion: \"1.0\"", std::nullopt},      // must start at the first character
        {"*gpdfileversion: \"1.0\"", std::nullopt},
        {"*GPDFileVersion:\"1.0\"", std::nullopt},
        {"*GPDFileVersion: 1.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(core::GpdVersionOfLine(c.line), c.version) << c.line;
}

TEST(GpdVersion, LastVersionLineOfAFileCounts) {
    EXPECT_EQ(core::GpdFileVersion("*%\r\n*GPDFileVersion: \"1.0\"\r\n*ModelName: \"x\"\r\n*GPDFileVersion: \"2.0\"\n"), "2.0");
    // A lone carriage return also ends a line. The last version line wins even though its ten
    // characters read as empty, so the result is "" and not the earlier 1.0.
    EXPECT_EQ(core::GpdFileVersion("*GPDFileVersion: \"1.0\"\r*GPDFileVersion: \"10.0.10.10\""), "");
    EXPECT_EQ(core::GpdFileVersion("*ModelName: \"x\"\r\n"), std::nullopt);
    EXPECT_EQ(core::GpdFileVersion(""), std::nullopt);
}

using List = std::vector<std::wstring>;

TEST(GpdVersion, SplitTable) {
    // Blanks around a dot add no items, but two dots in a row or a dot at the end leave an empty
    // one. That empty item matters later, because it is not a number.
    struct Case { const wchar_t* text; List items; };
    const Case cases[] = {
        {L"1.0.0.7", {L"1", L"0", L"0", L"7"}},
        {L"", {}},
        {L"1..2", {L"1", L"", L"2"}},
        {L"1.", {L"1", L""}},
        {L"1 2.3", {L"1", L"2", L"3"}},           // blanks split too
        {L"  1 . 2", {L"1", L"2"}},
        {L"\"1.2\".3", {L"1.2", L"3"}},           // quotes group
        {L"\"a\"\"b\"", {L"a\"b"}},
        {L"1.\u00e9x", {L"1", L"\u00e9x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(core::SplitDottedVersion(c.text), c.items) << c.text;
    // A byte above 0x7F widened with its sign still counts as text, not as a blank.
    const std::wstring signedUnit{L'1', L'.', static_cast<wchar_t>(-1)};
    EXPECT_EQ(core::SplitDottedVersion(signedUnit).size(), 2u);
}

TEST(GpdVersion, InstalledOlderTable) {
    struct Case { const wchar_t* installed; const wchar_t* required; bool older; };
    const Case cases[] = {
        {L"2.0.0.0", L"1.5.0.0", false},
        {L"1.0.0.3", L"1.0.0.5", true},
        {L"1.0.0.5", L"1.0.0.12", true},   // numbers, not text
        {L"1.0.0.12", L"1.0.0.5", false},
        {L"1.0.0.5", L"1.0.0.5", false},
        {L"", L"1.0.0.5", false},          // no version line: never older
        {L"1.0", L"1.0.0.5", false},       // only the shorter list is compared
        {L"1.0.0.4", L"1.0", false},
        {L"0.9", L"1.0.0.5", true},
        {L"1.0.0.7", L"1.0.1", true},
    };
    for (const auto& c : cases) {
        const auto age = core::CompareInstalledVersion(c.installed, c.required);
        EXPECT_EQ(age.older, c.older) << c.installed << L" against " << c.required;
        // A plain false in older would not show whether the versions were compared or a component
        // failed to parse, so the failure is checked separately.
        EXPECT_FALSE(age.badComponent);
    }
}

TEST(GpdVersion, ComponentThatIsNoNumberIsNamed) {
    auto age = core::CompareInstalledVersion(L"1.x.0", L"1.0.0");
    ASSERT_TRUE(age.badComponent);
    EXPECT_EQ(*age.badComponent, L"x");
    age = core::CompareInstalledVersion(L"1.0", L"1.0.beta");  // not compared: no error
    EXPECT_FALSE(age.badComponent);
    // The empty middle item is reported as the bad component. A caller must therefore test whether
    // badComponent is set, not whether its text is empty.
    age = core::CompareInstalledVersion(L"1..2", L"1.0.2");
    ASSERT_TRUE(age.badComponent);
    EXPECT_EQ(*age.badComponent, L"");
    age = core::CompareInstalledVersion(L"2.0", L"1.z");  // the first difference stops before z
    EXPECT_FALSE(age.badComponent);
    EXPECT_FALSE(age.older);
}

TEST(GpdVersion, ComponentTable) {
    // The full int range is accepted and anything beyond it is refused, not wrapped. Leading
    // blanks pass but trailing ones do not. The lowest value is written as a subtraction because
    // 2147483648 does not fit an int literal.
    struct Case { const wchar_t* text; std::optional<int> value; };
    const Case cases[] = {
        {L"12", 12}, {L" 7", 7}, {L"-3", -3}, {L"+4", 4}, {L"007", 7},
        {L"2147483647", 2147483647}, {L"-2147483648", -2147483647 - 1},
        {L"2147483648", std::nullopt}, {L"", std::nullopt}, {L"-", std::nullopt},
        {L"1a", std::nullopt}, {L"7 ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(core::ParseVersionComponent(c.text), c.value) << c.text;
}

TEST(InfModel, KeyTable) {
    // One pair of surrounding quotes is removed, and only when both are present; the rest must
    // equal the model name exactly.
    struct Case { const wchar_t* key; bool match; };
    const Case cases[] = {
        {L"Orvandel PT-200", true},
        {L"\"Orvandel PT-200\"", true},
        {L"\"orvandel PT-200\"", false},  // exact case
        {L"Orvandel PT-200N", false},
        {L"\"Orvandel PT-200", false},
        {L"Orvandel PT-200\"", false},
        {L"\"\"Orvandel PT-200\"\"", false},
        {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(core::InfKeyNamesModel(c.key, L"Orvandel PT-200"), c.match) << c.key;
}

TEST(ArgQuote, Table) {
    // Backslashes are doubled only directly before a quote, including the closing one. In x\"y the
    // one backslash becomes two and the quote gets its own, making three before it. An empty
    // argument still yields a pair of quotes, so it keeps its place on the command line.
    struct Case { const wchar_t* arg; const wchar_t* quoted; };
    const Case cases[] = {
        {L"Orvandel PT-200", L"\"Orvandel PT-200\""},
        {L"", L"\"\""},
        {L"a\" /dd /m \"b", L"\"a\\\" /dd /m \\\"b\""},
        {L"C:\\dir\\", L"\"C:\\dir\\\\\""},      // a closing backslash is doubled
        {L"C:\\a\\b.inf", L"\"C:\\a\\b.inf\""},  // others stay single
        {L"x\\\"y", L"\"x\\\\\\\"y\""},
    };
    for (const auto& c : cases) EXPECT_EQ(core::QuoteArgument(c.arg), c.quoted) << c.arg;
}

// This check is stricter than QuoteArgument: a quote is refused here although it could be escaped,
// and so are control characters, including 0x7F. Empty and non-ASCII text passes.
TEST(ArgQuote, PassableArguments) {
    for (const wchar_t* ok : {L"Orvandel PT-200", L"C:\\a b\\c.inf", L"", L"LPT1:", L"名前 (Copy 1)"})
        EXPECT_TRUE(core::IsPassableArgument(ok)) << ok;
    for (const wchar_t* bad : {L"a\" /x", L"\"", L"tab\there", L"line\nbreak", L"del\x7f"})
        EXPECT_FALSE(core::IsPassableArgument(bad)) << bad;
}

}  // namespace
