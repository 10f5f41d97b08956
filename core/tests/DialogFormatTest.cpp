// Dialog-text placeholders: filled in order, never read as a C format.
#include "core/DialogFormat.h"

#include <gtest/gtest.h>

namespace {

using core::FormatDialogText;

// Pins down FormatDialogText, which replaces each placeholder with the next value if the kinds
// agree and copies all other text as it stands. A mismatch therefore shows up in the dialog as a
// visible placeholder instead of a misread argument.
TEST(DialogFormat, PlaceholdersOfTheShippedTexts) {
    EXPECT_EQ(FormatDialogText(L"Printer driver (%s) has been successfully installed to print port %s.",
                               {L"Orvandel TH-80 (Copy 1)", L"USB001"}),
              L"Printer driver (Orvandel TH-80 (Copy 1)) has been successfully installed to print port USB001.");
    // Hex digits come out in upper case even for a small x, and the precision pads with zeros: 0x5
    // becomes 00000005.
    EXPECT_EQ(FormatDialogText(L"failed (code: 0x%.8x)", {0xE000020Bu}), L"failed (code: 0xE000020B)");
    EXPECT_EQ(FormatDialogText(L"failed (code: 0x%.8x)", {0x5u}), L"failed (code: 0x00000005)");
    EXPECT_EQ(FormatDialogText(L"suffix (%s) of the document", {L"xyz"}), L"suffix (xyz) of the document");
}

TEST(DialogFormat, EdgeCases) {
    struct Case {
        const wchar_t* format;
        // An initializer_list does not own its values. They live as long as the cases array
        // because the braces there initialise it directly; a list assigned later would be left
        // dangling.
        std::initializer_list<core::TFormatArg> args;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"no placeholder", {L"extra"}, L"no placeholder"},
        {L"100%% sure, %s", {L"yes"}, L"100% sure, yes"},
        {L"%s and %s", {L"one"}, L"one and %s"},                 // a value short: stands as written
        {L"%d items", {L"text"}, L"%d items"},                   // a text cannot fill a number
        {L"%s items", {7}, L"%s items"},                         // nor a number a text
        {L"%n %p %", {L"a"}, L"%n %p %"},                        // not ours: literal, nothing read
        {L"[%5s|%-5s]", {L"ab", L"cd"}, L"[   ab|cd   ]"},
        {L"%.2s", {L"abcdef"}, L"ab"},
        {L"%d %d %u", {-42, 0, 0xFFFFFFFFu}, L"-42 0 4294967295"},
        {L"%X%x", {255, 0xABCDu}, L"FFABCD"},
        {L"%999999999999s|", {L"a"}, L"                                                               a|"},  // 64 at most
        {L"%S", {L"upper"}, L"upper"},
        {L"ends with %", {}, L"ends with %"},
    };
    // Width pads on the left, or on the right after a minus sign, while precision cuts: %.2s makes
    // ab of abcdef.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDialogText(c.format, c.args), c.expected);
    }
}

}  // namespace
