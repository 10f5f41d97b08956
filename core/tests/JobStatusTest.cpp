// Print job status texts.
#include "core/JobStatus.h"

#include <gtest/gtest.h>

namespace {

// The status is matched as a whole number, not bit by bit. 0x11, paused and printing, has a text
// of its own, while 0x12 is shown as decimal 18.
TEST(JobStatus, WholeNumberTable) {
    struct Case { uint32_t status; const wchar_t* text; };
    const Case cases[] = {
        {0, L"Waiting"},    {1, L"Paused"},      {2, L"Error"},          {4, L"Deleting"},
        {8, L"Spooling"},   {0x10, L"Printing"}, {0x11, L"Paused Printing"}, {0x20, L"Offline"},
        {0x40, L"Paper Out"}, {0x80, L"Printed"}, {0x100, L"Deleted"},    {0x200, L"Blocked"},
        {0x400, L"User Intervention"}, {0x800, L"Restart"},
        {0x12, L"Status 18"},  // two bits, not paused and printing
        {0x18, L"Status 24"},  {0x1000, L"Status 4096"}, {0xFFFFFFFF, L"Status 4294967295"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::JobStatusText(c.status), c.text) << c.status;
}

// Percent signs in the prefix or document name must come out unchanged. Using either as a format
// string would read arguments that do not exist.
TEST(JobStatus, JobLineTakesThePrefixAsText) {
    EXPECT_EQ(core::JobLine(L"  - ", L"Invoice.txt", 0x11), L"  - Invoice.txt(Paused Printing)");
    EXPECT_EQ(core::JobLine(L"%s%d%n ", L"a%s", 0x12), L"%s%d%n a%s(Status 18)");
    EXPECT_EQ(core::JobLine(L"", L"", 0), L"(Waiting)");
}

}  // namespace
