// What the plug-in writes to the debugger output: level gate, texts, cut, fatal check.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "PluginHost.h"

namespace {

#ifndef DBG_PRINTEXCEPTION_WIDE_C
// Defined only where the headers lack it, so that the handler compiles either way.
#define DBG_PRINTEXCEPTION_WIDE_C 0x4001000A
#endif

// Catches debugger output on its way: OutputDebugString raises an exception
// that a vectored handler sees before the system's own handling.
class DebugCapture {
public:
    // The collected lines are static, so they are cleared before the handler goes in: each capture
    // starts empty and misses nothing raised after it. The argument 1 puts the handler at the
    // front of the vectored list.
    DebugCapture() {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_lines.clear();
        m_handler = AddVectoredExceptionHandler(1, Handler);
    }
    ~DebugCapture() { RemoveVectoredExceptionHandler(m_handler); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // Returns a copy made under the lock, so callers can walk it while other threads still append.
    std::vector<std::wstring> Lines() const {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_lines;
    }
    bool Has(const std::wstring& text) const {
        for (const auto& l : Lines()) {
            if (l.find(text) != std::wstring::npos) return true;
        }
        return false;
    }

private:
    // A vectored handler gets no context pointer, hence the static lines and mutex. It runs on the
    // thread that raised the exception, so several threads may enter it at once.
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* ep) {
        const EXCEPTION_RECORD* rec = ep->ExceptionRecord;
        std::lock_guard<std::mutex> lock(s_mutex);
        if (rec->ExceptionCode == DBG_PRINTEXCEPTION_WIDE_C && rec->NumberParameters >= 2) {
            s_lines.emplace_back(reinterpret_cast<const wchar_t*>(rec->ExceptionInformation[1]));
        } else if (rec->ExceptionCode == DBG_PRINTEXCEPTION_C && rec->NumberParameters >= 2) {
            const char* text = reinterpret_cast<const char*>(rec->ExceptionInformation[1]);
            // Each byte is widened singly without decoding the code page, and "A:" marks the ANSI
            // route. A text to compare against must be widened the same way.
            s_lines.emplace_back(L"A:" + std::wstring(text, text + strlen(text)));
        }
        // The handler only observes; the search goes on, so the output still reaches its normal
        // handling.
        return EXCEPTION_CONTINUE_SEARCH;
    }
    PVOID m_handler = nullptr;
    static std::mutex s_mutex;
    static std::vector<std::wstring> s_lines;
};
std::mutex DebugCapture::s_mutex;
std::vector<std::wstring> DebugCapture::s_lines;

// Counts lines, not occurrences: a line that holds the text twice adds 1.
int CountContaining(const std::vector<std::wstring>& lines, const std::wstring& text) {
    int n = 0;
    for (const auto& l : lines) n += l.find(text) != std::wstring::npos;
    return n;
}

TEST(DebugOutput, WarningsAreWrittenVerboseIsNot) {
    auto ui = host::CreatePlugin();
    ASSERT_TRUE(ui);
    // Starts after the plug-in is created, so output from creation cannot disturb the exact line
    // count below.
    DebugCapture capture;
    DWORD value = 0, needed = 0;
    EXPECT_EQ(ui->GetInfo(2, &value, 4, &needed), E_FAIL);
    EXPECT_EQ(ui->GetInfo(1, &value, 4, &needed), S_OK);
    EXPECT_TRUE(capture.Has(L"UIDLL:  IOemUI::GetInfo() exit pcbNeeded is NULL! ERROR_INVALID_PARAMETER\r\n"));
    // Entry and success lines are verbose: below the threshold.
    EXPECT_FALSE(capture.Has(L"entry"));
    EXPECT_FALSE(capture.Has(L"exit S_OK"));
    // Exactly one line for two calls: the successful one wrote nothing at all.
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(DebugOutput, DevmodeMessages) {
    auto ui = host::CreatePlugin();
    ASSERT_TRUE(ui);
    // A 12-byte section of ours, a foreign one, none.
    std::vector<BYTE> shortIn{12, 0, 0, 0, 0x54, 0x46, 0x53, 0x4D, 1, 0, 0, 0};
    // The first four bytes are the section's size, low byte first (20 here); the next four are the
    // signature, which differs from the one in the other two buffers.
    std::vector<BYTE> foreign{20, 0, 0, 0, 1, 2, 3, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<BYTE> out{20, 0, 0, 0, 0x54, 0x46, 0x53, 0x4D, 1, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0};
    struct Case { DWORD mode; BYTE* in; HRESULT hr; const wchar_t* line; };
    const Case cases[] = {
        {OEMDM_CONVERT, shortIn.data(), S_OK, L"ERROR UIDLL:  Dump(POEMDEV) unknown private OEM DEVMODE.\r\n"},
        {OEMDM_CONVERT, foreign.data(), S_OK, L"UIDLL:  Unknown DEVMODE signature, pOEMDMIn ignored.\r\n"},
        {OEMDM_MERGE, nullptr, S_OK, L"ERROR UIDLL:  ConvertOEMDevmode() invalid parameters.\r\n"},
        {0, shortIn.data(), E_FAIL, L"ERROR UIDLL:  DevMode() ERROR_INVALID_PARAMETER.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line, c.line + wcslen(c.line)));
        // A new capture per case drops the previous case's lines, so the count of 1 below belongs
        // to this call alone.
        DebugCapture capture;
        OEMDMPARAM param = {};
        param.cbSize = sizeof param;
        param.pOEMDMIn = c.in;
        param.pOEMDMOut = out.data();
        param.cbBufSize = 20;
        EXPECT_EQ(ui->DevMode(c.mode, &param), c.hr);
        EXPECT_TRUE(capture.Has(c.line));
        EXPECT_EQ(capture.Lines().size(), 1u);
    }
}

TEST(DebugOutput, ThreadRegistrationsComeAndGoWithTheirThreads) {
    auto ui = host::CreatePlugin();
    ASSERT_TRUE(ui);
    DebugCapture capture;
    // 300 characters, enough to push the finished message past the 260-character cut.
    const std::wstring longName = L"Q" + std::wstring(299, L'n');
    // Registers the name for whichever thread runs it, so the same lambda gives different entries
    // on different threads.
    auto announce = [&](const std::wstring& name) {
        OEMCUIPPARAM param = {};
        param.cbSize = sizeof param;
        param.pPrinterName = const_cast<wchar_t*>(name.c_str());
        ui->CommonUIProp(OEMCUIP_PRNPROP, &param);
    };
    // Manual-reset events, initially unset. The waits are bounded to 10 seconds, so a failure
    // cannot hang the test.
    HANDLE announced = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread a([&] {
        announce(L"QueueAlpha");
        SetEvent(announced);
        WaitForSingleObject(release, 10000);
    });
    // The first thread stays registered while the others come and go.
    EXPECT_EQ(WaitForSingleObject(announced, 10000), WAIT_OBJECT_0);
    std::thread([&] { announce(L"QueueBeta"); announce(L"QueueGamma"); }).join();
    DWORD longThread = 0;
    std::thread([&] {
        longThread = GetCurrentThreadId();
        announce(longName);
    }).join();
    // The second thread added, renamed and removed its one entry; the first is untouched.
    EXPECT_EQ(CountContaining(capture.Lines(), L"QueueAlpha"), 1);
    EXPECT_EQ(CountContaining(capture.Lines(), L"QueueBeta"), 1);
    // Two lines carry this name, the rename and the removal; QueueBeta appears only when added.
    EXPECT_EQ(CountContaining(capture.Lines(), L"QueueGamma"), 2);
    SetEvent(release);
    a.join();
    CloseHandle(release);
    CloseHandle(announced);
    // The join returns only once the thread has ended, so its removal line is already captured.
    EXPECT_EQ(CountContaining(capture.Lines(), L"QueueAlpha"), 2);
    // A text longer than 260 characters is cut there and written all the same
    // (the debugger output carries it in the ANSI code page).
    const std::wstring full = L"UIDLL:  -> 增加線程號為(" + std::to_wstring(longThread) + L")的打印機驅動程序名稱【" +
                              longName.substr(0, 259) + L"】。\r\n";
    char ansi[600] = {};
    // With an explicit count of 260 no terminator is written; the zeroed buffer, with one byte
    // held back, supplies it. The cut falls inside the run of n, so the closing bracket and line
    // end are lost.
    WideCharToMultiByte(CP_ACP, 0, full.c_str(), 260, ansi, sizeof ansi - 1, nullptr, nullptr);
    const std::string ansiText(ansi);
    const std::wstring expected = L"A:" + std::wstring(ansiText.begin(), ansiText.end());
    int cut = 0;
    for (const auto& l : capture.Lines()) {
        if (l.find(L"Qnnnn") == std::wstring::npos) continue;
        ++cut;
        EXPECT_EQ(l.find(L"\r\n"), std::wstring::npos);
    }
    EXPECT_EQ(CountContaining(capture.Lines(), expected), 1);
    EXPECT_EQ(cut, 2);  // added and removed
}

TEST(DebugOutput, FatalCheckOnAThreadWithoutPrinter) {
    auto ui = host::CreatePlugin();
    ASSERT_TRUE(ui);
    DebugCapture capture;
    // The new thread has announced no printer, and the null name keeps the page from announcing
    // one.
    std::thread([&] { host::OffsetPage page(ui.get(), nullptr); }).join();
    const auto lines = capture.Lines();
    ASSERT_FALSE(lines.empty());
    int rips = 0;
    // Stops one short of the end because each match also looks at the following line: the prefix
    // and the newline arrive as separate outputs.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind(L"A:RIP OffsetPage.cpp (", 0) != 0) continue;
        ++rips;
        EXPECT_EQ(lines[i].back(), L' ');
        EXPECT_EQ(lines[i].substr(lines[i].size() - 3), L"): ");
        EXPECT_EQ(lines[i + 1], L"A:\n");
    }
    EXPECT_GT(rips, 0);  // once for every message the page got
}

}  // namespace
