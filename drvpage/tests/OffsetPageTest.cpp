// The offset page driven like a user against a queue in Wine's spooler: loads,
// typing, unit switches, arrows, what is written to printer data and shown.
#include <gtest/gtest.h>

#include <iostream>
#include <thread>

#include "PluginHost.h"
#include "resource.h"

namespace {

using host::Bytes;
using host::OffsetPage;
using host::TestQueue;
using host::Utf16;

std::wstring TestModel() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string("Pg") + info->name();
    return std::wstring(name.begin(), name.end());
}

class OffsetPageTest : public testing::Test {
protected:
    void SetUp() override {
        m_ui = host::CreatePlugin();
        ASSERT_TRUE(m_ui);
        m_queue = std::make_unique<TestQueue>(TestModel());
        ASSERT_TRUE(m_queue->ok());
    }
    void TearDown() override {
        m_page.reset();
        m_queue.reset();
    }
    OffsetPage& Open() {
        m_page = std::make_unique<OffsetPage>(m_ui.get(), m_queue->name().c_str());
        return *m_page;
    }
    std::optional<Bytes> X() const { return m_queue->Data(L"MoveXMMTenth"); }
    std::optional<Bytes> Y() const { return m_queue->Data(L"MoveYMMTenth"); }
    std::optional<Bytes> Unit() const { return m_queue->Data(L"UnitType"); }

    host::Ref<IPrintOemUI> m_ui;
    std::unique_ptr<TestQueue> m_queue;
    std::unique_ptr<OffsetPage> m_page;
};

// A value written by the page: its digits and "UnitType" beside it. The page
// hands the spooler the digits alone; the registry, like Windows', keeps the
// terminator that follows them in the caller's buffer.
Bytes Stored(const std::wstring& text) { return Utf16(std::wstring(text.c_str(), text.size() + 1)); }

void ExpectSaved(const std::optional<Bytes>& value, const std::optional<Bytes>& unit, const std::wstring& text) {
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, Stored(text));
    ASSERT_TRUE(unit.has_value());
    EXPECT_EQ(*unit, Stored(L"1"));
}

TEST_F(OffsetPageTest, LoadsFromPrinterDataWithoutWriting) {
    // Stored in a form the page never writes, so a rewrite would show.
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"0123"));
    m_queue->SetData(L"MoveYMMTenth", Utf16(L"-050"));
    OffsetPage& page = Open();
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"1.23");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"-0.50");
    EXPECT_TRUE(page.Checked(IDC_RADIO_CM));
    EXPECT_FALSE(page.Checked(IDC_RADIO_INCH));
    EXPECT_EQ(page.Text(IDC_RANGE_X), L"[ -2.54 ... 2.54 ]");
    EXPECT_EQ(X(), Utf16(L"0123"));
    EXPECT_EQ(Y(), Utf16(L"-050"));
    EXPECT_FALSE(Unit().has_value());
}

TEST_F(OffsetPageTest, StoredValueOutOfRangeEndsAtZero) {
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"300"));
    OffsetPage& page = Open();
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.00");
    ExpectSaved(X(), Unit(), L"0");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"0.00");
}

TEST_F(OffsetPageTest, StoredTextIsReadOnlyWithinItsBytes) {
    struct Case { Bytes bytes; DWORD type; const wchar_t* shown; };
    Bytes odd = Utf16(L"42");
    odd.push_back('7');  // an odd byte count: the half character is dropped
    Bytes full = Utf16(std::wstring(32, L'1'));  // 64 bytes, no terminator, fills the buffer
    const Case cases[] = {
        {Utf16(L"12abc"), REG_SZ, L"0.12"},
        {Utf16(L"abc"), REG_SZ, L"0.00"},
        {odd, REG_SZ, L"0.42"},
        {Utf16(L"77"), REG_BINARY, L"0.77"},
        {Utf16(std::wstring(L"5\0" L"99", 4)), REG_SZ, L"0.05"},
        {full, REG_SZ, L"0.00"},  // far out of range, so reset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << static_cast<int>(c.shown[2]));
        m_queue->SetData(L"MoveYMMTenth", c.bytes, c.type);
        OffsetPage& page = Open();
        EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), c.shown);
        m_page.reset();
    }
}

TEST_F(OffsetPageTest, LoadsFromTheOffsetDefaultsFileThenZero) {
    m_queue->WriteDefaultsFile("[ImageProcess]\r\nMoveXMMTenth=-77\r\n");
    OffsetPage& page = Open();
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"-0.77");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"0.00");  // no key: "0"
    EXPECT_FALSE(X().has_value());                    // defaults are shown, not written
}

TEST_F(OffsetPageTest, DefaultsFileOfADriverNamedWithoutBlank) {
    m_queue.reset();
    m_queue = std::make_unique<TestQueue>(TestModel(), L"OrvandelNoBlank" + TestModel());
    ASSERT_TRUE(m_queue->ok());
    m_queue->WriteDefaultsFile("[ImageProcess]\r\nMoveYMMTenth=200\r\n");
    OffsetPage& page = Open();
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"2.00");
}

TEST_F(OffsetPageTest, TypingInCentimetres) {
    OffsetPage& page = Open();
    page.Type(IDC_EDIT_MOVE_X, L"1.5");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"1.5");
    ExpectSaved(X(), Unit(), L"150");
    page.Type(IDC_EDIT_MOVE_Y, L"-0.12");
    ExpectSaved(Y(), Unit(), L"-12");
    // 0.5 is saved, then a letter resets to 0.
    page.Type(IDC_EDIT_MOVE_X, L"0.5");
    ExpectSaved(X(), Unit(), L"50");
    page.Type(IDC_EDIT_MOVE_X, L"0.5x");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.00");
    ExpectSaved(X(), Unit(), L"0");
}

TEST_F(OffsetPageTest, RejectedTextTable) {
    struct Case { const wchar_t* keys; const wchar_t* shown; const wchar_t* stored; };
    const Case cases[] = {
        {L"1..", L"0.00", L"0"},     // the second dot resets
        {L"-", L"-", L"0"},          // a lone minus counts as 0
        {L"2.6", L"0.00", L"0"},     // out of range ends at 0, not at the limit
        {L"-2.54", L"-2.54", L"-254"},
        {L"1 ", L"0.00", L"0"},
        {L"1-", L"0.00", L"0"},
    };
    OffsetPage& page = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.keys[0]) << " " << wcslen(c.keys));
        page.Type(IDC_EDIT_MOVE_X, L"1");  // a known value first
        ExpectSaved(X(), Unit(), L"100");
        page.Type(IDC_EDIT_MOVE_X, c.keys);
        EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), c.shown);
        ExpectSaved(X(), Unit(), c.stored);
    }
}

TEST_F(OffsetPageTest, InchesRoundingAndRange) {
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"100"));
    OffsetPage& page = Open();
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"1.00");
    page.Click(IDC_RADIO_INCH);
    EXPECT_TRUE(page.Checked(IDC_RADIO_INCH));
    EXPECT_FALSE(page.Checked(IDC_RADIO_CM));
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.39");
    ExpectSaved(X(), Unit(), L"99");  // the shown 0.39 read back
    EXPECT_EQ(page.Text(IDC_RANGE_X), L"[ -1.00 ... 1.00 ]");
    EXPECT_EQ(page.Text(IDC_RANGE_Y), L"[ -1.00 ... 1.00 ]");
    EXPECT_FALSE(Y().has_value());  // 0 shows as 0.00 and reads back as 0: nothing to save

    page.Click(IDC_RADIO_CM);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.99");
    ExpectSaved(X(), Unit(), L"99");
    EXPECT_EQ(page.Text(IDC_RANGE_X), L"[ -2.54 ... 2.54 ]");
    EXPECT_EQ(page.Text(IDC_RANGE_Y), L"[ -2.54 ... 2.54 ]");

    page.Click(IDC_RADIO_INCH);
    // 1.5 inches is beyond the range: the offset ends at 0.
    page.Type(IDC_EDIT_MOVE_X, L"1.5");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.00");
    ExpectSaved(X(), Unit(), L"0");
    // A letter in inches: the step from -2 gives 1, shown 0.00, stored 0.
    page.Type(IDC_EDIT_MOVE_Y, L"q");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"0.00");
    ExpectSaved(Y(), Unit(), L"0");
    page.Type(IDC_EDIT_MOVE_Y, L"1");
    ExpectSaved(Y(), Unit(), L"254");
}

TEST_F(OffsetPageTest, ArrowsStepAndClamp) {
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"253"));
    m_queue->SetData(L"MoveYMMTenth", Utf16(L"-253"));
    OffsetPage& page = Open();
    page.Arrow(IDC_SPIN_MOVE_X, true);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"2.54");
    ExpectSaved(X(), Unit(), L"254");
    page.Arrow(IDC_SPIN_MOVE_X, true);  // stays at the limit
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"2.54");
    ExpectSaved(X(), Unit(), L"254");
    page.Arrow(IDC_SPIN_MOVE_X, false);
    ExpectSaved(X(), Unit(), L"253");
    page.Arrow(IDC_SPIN_MOVE_Y, false);
    ExpectSaved(Y(), Unit(), L"-254");
    page.Arrow(IDC_SPIN_MOVE_Y, false);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"-2.54");
    ExpectSaved(Y(), Unit(), L"-254");
}

TEST_F(OffsetPageTest, InchArrowFromZero) {
    OffsetPage& page = Open();
    page.Click(IDC_RADIO_INCH);
    page.Arrow(IDC_SPIN_MOVE_X, true);  // computes 3, shows 0.01, which reads back as 2
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.01");
    ExpectSaved(X(), Unit(), L"2");
    page.Arrow(IDC_SPIN_MOVE_Y, false);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"-0.01");
    ExpectSaved(Y(), Unit(), L"-2");
}

TEST_F(OffsetPageTest, ClickingTheSelectedUnitChangesNothing) {
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"100"));
    OffsetPage& page = Open();
    page.Click(IDC_RADIO_CM);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"1.00");
    EXPECT_FALSE(Unit().has_value());
    EXPECT_EQ(X(), Utf16(L"100"));
}

TEST_F(OffsetPageTest, SettingsFileVersion11LeavesThePageInert) {
    m_queue->WriteSettingsFile("[UISettings]\r\nUIVersion=11\r\n");
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"123"));
    OffsetPage& page = Open();
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"");
    EXPECT_FALSE(page.Checked(IDC_RADIO_CM));
    EXPECT_FALSE(page.Checked(IDC_RADIO_INCH));
    page.Type(IDC_EDIT_MOVE_Y, L"1.5");
    page.Click(IDC_RADIO_INCH);
    page.Arrow(IDC_SPIN_MOVE_X, true);
    EXPECT_EQ(page.Text(IDC_RANGE_X), L"[ -2.54 ... 2.54 ]");
    EXPECT_FALSE(Y().has_value());
    EXPECT_FALSE(Unit().has_value());
    EXPECT_EQ(X(), Utf16(L"123"));
}

TEST_F(OffsetPageTest, SettingsFileWithoutTheSectionKeepsThePageOn) {
    m_queue->WriteSettingsFile("[Other]\r\nUIVersion=11\r\n");
    OffsetPage& page = Open();
    page.Type(IDC_EDIT_MOVE_X, L"0.25");
    ExpectSaved(X(), Unit(), L"25");
}

TEST_F(OffsetPageTest, PageOnAThreadTheDriverNeverAnnounced) {
    // Another thread opens the page without CommonUIProp: it stays as the
    // template made it and touches no printer.
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"123"));
    std::wstring shown = L"?";
    bool checked = true;
    std::thread([&] {
        OffsetPage page(m_ui.get(), nullptr);
        page.Type(IDC_EDIT_MOVE_X, L"1x");
        shown = page.Text(IDC_EDIT_MOVE_X);
        checked = page.Checked(IDC_RADIO_CM);
    }).join();
    EXPECT_EQ(shown, L"1x");
    EXPECT_FALSE(checked);
    EXPECT_EQ(X(), Utf16(L"123"));
    EXPECT_FALSE(Unit().has_value());
}

TEST_F(OffsetPageTest, EachThreadWorksOnItsOwnPrinter) {
    // A second queue on a second thread; this thread keeps its own after that
    // thread has ended and its registration is gone.
    TestQueue other(TestModel() + L"2");
    ASSERT_TRUE(other.ok());
    std::thread([&] {
        OffsetPage page(m_ui.get(), other.name().c_str());
        page.Type(IDC_EDIT_MOVE_X, L"0.7");
    }).join();
    EXPECT_EQ(other.Data(L"MoveXMMTenth"), Stored(L"70"));
    OffsetPage& page = Open();
    page.Type(IDC_EDIT_MOVE_X, L"0.3");
    ExpectSaved(X(), Unit(), L"30");
    EXPECT_EQ(other.Data(L"MoveXMMTenth"), Stored(L"70"));
    // Announcing another printer on this thread switches the page to it.
    m_page.reset();
    m_page = std::make_unique<OffsetPage>(m_ui.get(), other.name().c_str());
    EXPECT_EQ(m_page->Text(IDC_EDIT_MOVE_X), L"0.70");
    m_page->Type(IDC_EDIT_MOVE_X, L"0.8");
    EXPECT_EQ(other.Data(L"MoveXMMTenth"), Stored(L"80"));
    ExpectSaved(X(), Unit(), L"30");
}

TEST_F(OffsetPageTest, ScreenshotsInCentimetresAndInches) {
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"127"));
    m_queue->SetData(L"MoveYMMTenth", Utf16(L"-50"));
    OffsetPage& page = Open();
    const std::string cm = page.Screenshot("offset_page_cm");
    ASSERT_FALSE(cm.empty());
    std::cout << "screenshot: " << cm << std::endl;
    page.Click(IDC_RADIO_INCH);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.50");
    const std::string in = page.Screenshot("offset_page_in");
    ASSERT_FALSE(in.empty());
    std::cout << "screenshot: " << in << std::endl;
}

}  // namespace
