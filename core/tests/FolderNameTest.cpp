// Folder names made from install entries: what may and may not become one folder of a path.
#include "core/FolderName.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderName, SingleFolderNameTable) {
    struct Case { const wchar_t* name; bool ok; };
    const Case cases[] = {
        {L"Orvandel PT-200", true},
        {L"Orvandel", true},
        {L"Model (v1.2)", true},
        {L".hidden", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"..\\..\\Windows", false},
        {L"a/b", false},
        {L"C:", false},
        {L"name:stream", false},
        {L"trailing.", false},
        {L"trailing ", false},
        {L"CON", false},
        {L"nul", false},
        {L"Com1", false},
        {L"LPT9.txt", false},     // the extension does not help
        {L"aux .inf", false},
        {L"COM0", true},
        {L"LPT10", true},
        {L"CONSOLE", true},
        {L"a*b", false},
        {L"a\tb", false},
        {L"a\"b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(core::IsSingleFolderName(c.name), c.ok) << c.name;
}

}  // namespace
