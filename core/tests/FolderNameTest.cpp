// Folder names made from install entries: how a name splits into folders, and which folders stay where they are joined.
#include "core/FolderName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FolderName, PlainFolderNameTable) {
    struct Case { const wchar_t* part; bool ok; };
    const Case cases[] = {
        {L"Orvandel PT-200", true},
        {L"Orvandel", true},
        {L"Model (v1.2)", true},
        {L".hidden", true},
        {L"trailing.", true},     // the system drops the dot: still a folder here
        {L"trailing ", true},
        {L"a..", true},
        {L"COM0", true},
        {L"LPT10", true},
        {L"CONSOLE", true},
        {L"NULL.txt", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"...", false},          // comes to nothing once trailing dots go
        {L" ", false},
        {L". .", false},
        {L"C:", false},
        {L"name:stream", false},
        {L"a\\b", false},
        {L"a/b", false},
        {L"CON", false},
        {L"nul", false},
        {L"Com1", false},
        {L"LPT9.txt", false},     // the extension does not help
        {L"aux .inf", false},
        {L"CON.", false},
        {L"prn  ", false},
        {L"conout$", false},
        {L"COM\u00B9", false},
        {L"lpt\u00B3.log", false},
        {L"a*b", false},
        {L"a?b", false},
        {L"a<b", false},
        {L"a|b", false},
        {L"a\tb", false},
        {L"a\"b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(core::IsPlainFolderName(c.part), c.ok) << '"' << c.part << '"';
}

TEST(FolderName, SplitAtEitherSeparatorKeepingEmptyParts) {
    struct Case { const wchar_t* path; std::vector<std::wstring_view> parts; };
    const Case cases[] = {
        {L"Orvandel PT-200", {L"Orvandel PT-200"}},
        {L"PT-200/210", {L"PT-200", L"210"}},
        {L"a\\b/c", {L"a", L"b", L"c"}},
        {L"", {L""}},
        {L"\\x", {L"", L"x"}},                              // absolute
        {L"x\\", {L"x", L""}},
        {L"a\\/b", {L"a", L"", L"b"}},
        {L"\\\\server\\share", {L"", L"", L"server", L"share"}},  // UNC
        {L"C:\\x", {L"C:", L"x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(core::SplitFolderPath(c.path), c.parts) << '"' << c.path << '"';
}

}  // namespace
