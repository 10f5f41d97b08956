// The offset page driven like a user against a queue in Wine's spooler: loads,
// typing, unit switches, arrows, what is written to printer data and shown.
#include <gtest/gtest.h>

#include <clocale>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "PluginHost.h"
#include "resource.h"
#include "testing/ImportHook.h"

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

// What the plug-in hands the spooler, call by call, with exactly the bytes it
// counts: the registry may close a stored text with a zero of its own, so
// only the call shows whether the plug-in sent one.
struct Written {
    std::wstring value;
    DWORD type;
    Bytes bytes;
};
std::mutex g_writtenLock;
std::vector<Written> g_written;
decltype(&SetPrinterDataW) g_setPrinterData = nullptr;

DWORD WINAPI RecordSetPrinterData(HANDLE printer, LPWSTR value, DWORD type, LPBYTE data, DWORD bytes) {
    {
        std::lock_guard<std::mutex> lock(g_writtenLock);
        g_written.push_back({value ? value : L"", type, data ? Bytes(data, data + bytes) : Bytes()});
    }
    return g_setPrinterData(printer, value, type, data, bytes);
}

std::vector<Written> TakeWritten() {
    std::lock_guard<std::mutex> lock(g_writtenLock);
    return std::exchange(g_written, {});
}

// The spooler holds the text: its characters, and at most the terminator the
// registry adds by itself.
bool Holds(const std::optional<Bytes>& stored, const std::wstring& text) {
    return stored && (*stored == Utf16(text) || *stored == Utf16(text + L'\0'));
}

class OffsetPageTest : public testing::Test {
protected:
    void SetUp() override {
        m_ui = host::CreatePlugin();
        ASSERT_TRUE(m_ui);
        m_hook = std::make_unique<testenv::ImportHook>(host::Plugin::Get().module, "winspool.drv", "SetPrinterDataW",
                                                       reinterpret_cast<const void*>(&RecordSetPrinterData));
        ASSERT_TRUE(m_hook->installed());
        g_setPrinterData = m_hook->original<decltype(&SetPrinterDataW)>();
        TakeWritten();
        m_queue = std::make_unique<TestQueue>(TestModel());
        ASSERT_TRUE(m_queue->ok());
    }
    void TearDown() override {
        m_page.reset();
        m_queue.reset();
        m_hook.reset();
    }
    OffsetPage& Open() {
        m_page = std::make_unique<OffsetPage>(m_ui.get(), m_queue->name().c_str());
        return *m_page;
    }
    std::optional<Bytes> X() const { return m_queue->Data(L"MoveXMMTenth"); }
    std::optional<Bytes> Y() const { return m_queue->Data(L"MoveYMMTenth"); }
    std::optional<Bytes> Unit() const { return m_queue->Data(L"UnitType"); }

    // The last save since the previous check: the offset's digits alone (the
    // text -12 is 6 bytes), then "UnitType" as the 2 bytes of "1"; and the
    // spooler holding both.
    void ExpectSaved(const wchar_t* value, const std::wstring& text) const {
        const std::vector<Written> written = TakeWritten();
        ASSERT_GE(written.size(), 2u) << "nothing saved";
        const Written& offset = written[written.size() - 2];
        const Written& unit = written.back();
        EXPECT_EQ(offset.value, value);
        EXPECT_EQ(offset.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(offset.bytes, Utf16(text));
        EXPECT_EQ(unit.value, L"UnitType");
        EXPECT_EQ(unit.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(unit.bytes, Utf16(L"1"));
        EXPECT_TRUE(Holds(m_queue->Data(value), text));
        EXPECT_TRUE(Holds(Unit(), L"1"));
    }
    void ExpectNothingWritten() const { EXPECT_TRUE(TakeWritten().empty()); }

    host::Ref<IPrintOemUI> m_ui;
    std::unique_ptr<testenv::ImportHook> m_hook;
    std::unique_ptr<TestQueue> m_queue;
    std::unique_ptr<OffsetPage> m_page;
};

constexpr const wchar_t* kX = L"MoveXMMTenth";
constexpr const wchar_t* kY = L"MoveYMMTenth";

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
    ExpectNothingWritten();
}

// The program that shows the driver UI may have set a locale with a decimal
// comma for itself: the page still shows and reads "." and keeps the offsets.
TEST_F(OffsetPageTest, HostLocaleWithADecimalComma) {
    struct LocaleGuard {
        std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        ~LocaleGuard() { std::setlocale(LC_NUMERIC, previous.c_str()); }
    } guard;
    ASSERT_NE(std::setlocale(LC_NUMERIC, "German_Germany.1252"), nullptr);
    // The C runtime this process shares with the plug-in now writes a comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    m_queue->SetData(kX, Utf16(L"123"));
    m_queue->SetData(kY, Utf16(L"-50"));
    OffsetPage& page = Open();
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"1.23");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"-0.50");
    ExpectNothingWritten();
    page.Arrow(IDC_SPIN_MOVE_X, true);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"1.24");
    ExpectSaved(kX, L"124");
    page.Click(IDC_RADIO_INCH);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.49");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"-0.20");
    ExpectNothingWritten();  // both read back as the offsets they came from
    const std::string shot = page.Screenshot("offset_page_decimal_comma_host");
    ASSERT_FALSE(shot.empty());
    std::cout << "screenshot: " << shot << std::endl;
}

TEST_F(OffsetPageTest, StoredValueOutOfRangeEndsAtZero) {
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"300"));
    OffsetPage& page = Open();
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.00");
    ExpectSaved(kX, L"0");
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
    ExpectSaved(kX, L"150");
    page.Type(IDC_EDIT_MOVE_Y, L"-0.12");
    ExpectSaved(kY, L"-12");
    // 0.5 is saved, then a letter resets to 0.
    page.Type(IDC_EDIT_MOVE_X, L"0.5");
    ExpectSaved(kX, L"50");
    page.Type(IDC_EDIT_MOVE_X, L"0.5x");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.00");
    ExpectSaved(kX, L"0");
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
        ExpectSaved(kX, L"100");
        page.Type(IDC_EDIT_MOVE_X, c.keys);
        EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), c.shown);
        ExpectSaved(kX, c.stored);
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
    ExpectSaved(kX, L"99");  // the shown 0.39 read back
    EXPECT_EQ(page.Text(IDC_RANGE_X), L"[ -1.00 ... 1.00 ]");
    EXPECT_EQ(page.Text(IDC_RANGE_Y), L"[ -1.00 ... 1.00 ]");
    EXPECT_FALSE(Y().has_value());  // 0 shows as 0.00 and reads back as 0: nothing to save

    page.Click(IDC_RADIO_CM);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.99");
    ExpectNothingWritten();  // 0.99 reads back as the 99 it came from
    EXPECT_TRUE(Holds(X(), L"99"));
    EXPECT_EQ(page.Text(IDC_RANGE_X), L"[ -2.54 ... 2.54 ]");
    EXPECT_EQ(page.Text(IDC_RANGE_Y), L"[ -2.54 ... 2.54 ]");

    page.Click(IDC_RADIO_INCH);
    // 1.5 inches is beyond the range: the offset ends at 0.
    page.Type(IDC_EDIT_MOVE_X, L"1.5");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.00");
    ExpectSaved(kX, L"0");
    // A letter in inches: the step from -2 gives 1, shown 0.00, stored 0.
    page.Type(IDC_EDIT_MOVE_Y, L"q");
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"0.00");
    ExpectSaved(kY, L"0");
    page.Type(IDC_EDIT_MOVE_Y, L"1");
    ExpectSaved(kY, L"254");
}

TEST_F(OffsetPageTest, ArrowsStepAndClamp) {
    m_queue->SetData(L"MoveXMMTenth", Utf16(L"253"));
    m_queue->SetData(L"MoveYMMTenth", Utf16(L"-253"));
    OffsetPage& page = Open();
    page.Arrow(IDC_SPIN_MOVE_X, true);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"2.54");
    ExpectSaved(kX, L"254");
    page.Arrow(IDC_SPIN_MOVE_X, true);  // stays at the limit
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"2.54");
    ExpectSaved(kX, L"254");
    page.Arrow(IDC_SPIN_MOVE_X, false);
    ExpectSaved(kX, L"253");
    page.Arrow(IDC_SPIN_MOVE_Y, false);
    ExpectSaved(kY, L"-254");
    page.Arrow(IDC_SPIN_MOVE_Y, false);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"-2.54");
    ExpectSaved(kY, L"-254");
}

TEST_F(OffsetPageTest, InchArrowFromZero) {
    OffsetPage& page = Open();
    page.Click(IDC_RADIO_INCH);
    page.Arrow(IDC_SPIN_MOVE_X, true);  // computes 3, shows 0.01, which reads back as 2
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_X), L"0.01");
    ExpectSaved(kX, L"2");
    page.Arrow(IDC_SPIN_MOVE_Y, false);
    EXPECT_EQ(page.Text(IDC_EDIT_MOVE_Y), L"-0.01");
    ExpectSaved(kY, L"-2");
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
    ExpectNothingWritten();
}

TEST_F(OffsetPageTest, SettingsFileWithoutTheSectionKeepsThePageOn) {
    m_queue->WriteSettingsFile("[Other]\r\nUIVersion=11\r\n");
    OffsetPage& page = Open();
    page.Type(IDC_EDIT_MOVE_X, L"0.25");
    ExpectSaved(kX, L"25");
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
    EXPECT_TRUE(Holds(other.Data(kX), L"70"));
    TakeWritten();
    OffsetPage& page = Open();
    page.Type(IDC_EDIT_MOVE_X, L"0.3");
    ExpectSaved(kX, L"30");
    EXPECT_TRUE(Holds(other.Data(kX), L"70"));
    // Announcing another printer on this thread switches the page to it.
    m_page.reset();
    m_page = std::make_unique<OffsetPage>(m_ui.get(), other.name().c_str());
    EXPECT_EQ(m_page->Text(IDC_EDIT_MOVE_X), L"0.70");
    m_page->Type(IDC_EDIT_MOVE_X, L"0.8");
    EXPECT_TRUE(Holds(other.Data(kX), L"80"));
    EXPECT_TRUE(Holds(X(), L"30"));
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
