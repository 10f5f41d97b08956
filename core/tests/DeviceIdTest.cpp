// Device-ID fields, the USB printer description and match, and the list filters.
#include "core/DeviceId.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(DeviceId, DecodeAnswerTable) {
    using Bytes = std::vector<unsigned char>;
    auto bytes = [](std::initializer_list<int> head, std::string_view tail = {}) {
        Bytes b;
        for (int v : head) b.push_back(static_cast<unsigned char>(v));
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    };
    struct Case { const char* what; Bytes answer; size_t returned; std::string id; };
    const Case cases[] = {
        {"exact", bytes({0, 10}, "MFG:A;M;"), 10, "MFG:A;M;"},
        {"length counts its own two bytes", bytes({0, 6}, "MDL:X;"), 8, "MDL:"},
        {"bytes beyond the length ignored", bytes({0, 5}, "MDL:X;junk"), 12, "MDL"},
        {"length beyond what arrived: cut to it", bytes({0x04, 0x00}, "MDL:X;"), 8, "MDL:X;"},
        {"only what arrived counts, not the buffer", bytes({0, 8}, "MDL:X;"), 5, "MDL"},
        {"high byte counts 256", bytes({0x01, 0x02}, std::string(300, 'a')), 302, std::string(256, 'a')},
        {"length 2: empty ID", bytes({0, 2}, "MDL:X;"), 8, ""},
        {"length 1", bytes({0, 1}, "MDL:X;"), 8, ""},
        {"length 0", bytes({0, 0}, "MDL:X;"), 8, ""},
        {"one byte arrived", bytes({0, 8}, "MDL:X;"), 1, ""},
        {"nothing arrived", bytes({0, 8}, "MDL:X;"), 0, ""},
        {"zero byte ends the ID", bytes({0, 10}, std::string_view("MFG:A\0MDL", 8)), 10, "MFG:A"},
    };
    for (const auto& c : cases) {
        ASSERT_LE(c.returned, c.answer.size()) << c.what;
        EXPECT_EQ(core::DecodeDeviceIdAnswer(c.answer.data(), c.returned), c.id) << c.what;
    }
}

TEST(DeviceId, FieldTable) {
    struct Case { const wchar_t* id; const wchar_t* key; const wchar_t* value; };
    const Case cases[] = {
        {L"MFG:ABC;MDL:X 1;CLS:PRINTER;", L"MDL", L"X 1"},
        {L"MFG:ABC;MDL:X 1;CLS:PRINTER;", L"MFG", L"ABC"},
        {L"MDL:X 1", L"MDL", L"X 1"},             // no closing semicolon
        {L"MFG:ABC;CLS:PRINTER;", L"MDL", L""},   // key missing
        {L"CMDL:Y;MDL:Z;", L"MDL", L"Y"},         // first occurrence, even inside another key
        {L"MFG:;MDL:Z;", L"MFG", L""},            // empty value
        {L"mdl:Z;", L"MDL", L""},                 // keys are case-sensitive
        {L"MDL:a:b;c", L"MDL", L"a:b"},
        {L"", L"MDL", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(core::GetDeviceIdField(c.id, c.key), c.value) << c.id << " " << c.key;
}

using List = std::vector<std::wstring>;

TEST(ListFilters, KeepItemsWithPrefixTable) {
    struct Case { List items; std::wstring prefix; List kept; };
    const Case cases[] = {
        {{L"ABC Printer (Copy 1)", L"My ABC", L"abc", L"Other"}, L"abc", {L"ABC Printer (Copy 1)", L"abc"}},
        {{L"ABC", L"DEF"}, L"", {}},  // an empty prefix matches nothing
        {{}, L"abc", {}},
        {{L"ab"}, L"abc", {}},
    };
    for (const auto& c : cases) {
        List items = c.items;
        core::KeepItemsWithPrefix(items, c.prefix);
        EXPECT_EQ(items, c.kept) << testing::PrintToString(c.items) << " with " << c.prefix;
    }
}

TEST(ListFilters, RemoveListedItemsTable) {
    struct Case { List items; List listed; List left; };
    const Case cases[] = {
        {{L"Queue A", L"queue b", L"Queue C"}, {L"QUEUE B", L"queue a"}, {L"Queue C"}},
        {{L"Queue A", L"Queue A"}, {L"queue a"}, {}},  // every copy goes
        {{L"Queue A"}, {}, {L"Queue A"}},              // empty second list: unchanged
        {{}, {L"Queue A"}, {}},
        {{L"Queue A"}, {L"Queue"}, {L"Queue A"}},      // whole items only
    };
    for (const auto& c : cases) {
        List items = c.items;
        core::RemoveListedItems(items, c.listed);
        EXPECT_EQ(items, c.left) << testing::PrintToString(c.items) << " less " << testing::PrintToString(c.listed);
    }
}

TEST(ListFilters, QueueNameWithoutPortTable) {
    struct Case { const wchar_t* name; const wchar_t* port; const wchar_t* listed; };
    const Case cases[] = {
        {L"Orvandel TH-80 on LPT1:", L"LPT1:", L"Orvandel TH-80"},       // the port's tail goes
        {L"Orvandel TH-80 ON lpt1:", L"LPT1:", L"Orvandel TH-80"},       // in any case
        {L"Orvandel TH-80 on desk", L"LPT1:", L"Orvandel TH-80 on desk"},  // not the port: part of the name
        {L"Orvandel TH-80 on desk on USB001", L"USB001", L"Orvandel TH-80 on desk"},
        {L"Orvandel TH-80", L"LPT1:", L"Orvandel TH-80"},
        {L"Orvandel TH-80 on LPT1:", L"", L"Orvandel TH-80 on LPT1:"},   // port unknown: whole
        {L" on LPT1:", L"LPT1:", L" on LPT1:"},                          // nothing would be left
    };
    for (const auto& c : cases) EXPECT_EQ(core::QueueNameWithoutPort(c.name, c.port), c.listed) << c.name << " / " << c.port;
}

TEST(UsbPrinter, DescriptionAndMatchTable) {
    struct Case {
        const wchar_t* id; int index; const wchar_t* model; const wchar_t* hwid;
        const wchar_t* description; const wchar_t* cid; bool matches;
    };
    const Case cases[] = {
        // DES names the model, matched as a substring regardless of case.
        {L"MFG:Orvandel;MDL:x-100;CLS:PRINTER;DES:Orvandel x-100;", 0, L"X-1", L"", L"Orvandel x-100", L"", true},
        // DES lacks MDL: MFG and MDL together describe the printer.
        {L"MFG:Orvandel ;MDL:DR-300;CLS:PRINTER;DES:Dot matrix;", 0, L"orvandel dr-300", L"", L"Orvandel DR-300", L"", true},
        // No DES at all also falls back to MFG + MDL.
        {L"MFG:Orvandel;MDL:DR-300;CLS:PRINTER;CMD:ESC;", 0, L"OrvandelDR-300", L"", L"OrvandelDR-300", L"", true},
        // CID spaces become underscores and match inside the hardware ID.
        {L"MFG:Orvandel;MDL:DR-300;DES:DR-300 printer;CID:ORV DR 3;", 1, L"Other", L"USBPRINT\\ORV_DR_3A1B2",
         L"DR-300 printer", L"ORV_DR_3", true},
        {L"MFG:Orvandel;MDL:DR-300;DES:DR-300 printer;CID:ORV DR 3;", 1, L"Other", L"USBPRINT\\ORVDR3", L"DR-300 printer",
         L"ORV_DR_3", false},
        // 32 characters or fewer: the ID counts as absent.
        {L"MFG:Orvandel;MDL:DR-300;CID:ORV;", 2, L"DR-300", L"ORV", L"USB Printer 3", L"", false},
        {L"", 0, L"usb printer", L"", L"USB Printer 1", L"", true},
        // 33 characters is long enough to be read.
        {L"MFG:Orvandel;MDL:DR-300;CID:ORV1;", 0, L"DR-300", L"", L"OrvandelDR-300", L"ORV1", true},
        // An empty model names no printer.
        {L"MFG:Orvandel;MDL:DR-300;CLS:PRINTER;DES:DR-300;", 0, L"", L"", L"DR-300", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " #" << c.index << ", model " << c.model << ", hardware ID " << c.hwid);
        const auto d = core::DescribeUsbPrinter(c.id, c.index);
        EXPECT_EQ(d.description, c.description);
        EXPECT_EQ(d.compatibleId, c.cid);
        EXPECT_EQ(core::UsbPrinterMatches(d, c.model, c.hwid), c.matches);
    }
}

}  // namespace
