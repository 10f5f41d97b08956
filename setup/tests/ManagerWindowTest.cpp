// The manager window in this process, where a test stands in for the
// spooler's change notifications and the shell's printer dialogs: column
// titles, the menu, the shell commands, changes handed over from the watcher;
// and the add-port dialog that no window opens.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <thread>

#include "ScriptedChanges.h"
#include "SetupProcess.h"
#include "SpoolerTestEnv.h"
#include "forms/AddPortDialog.h"
#include "forms/ControlIds.h"
#include "forms/ManagerWindow.h"
#include "state/AppState.h"
#include "state/ConfigFiles.h"
#include "system/InstallMutex.h"
#include "system/PrinterQueues.h"
#include "testing/Waits.h"

namespace {

using setuptest::TScriptedChanges;

// Joins the language directory set at build time, turned into a path that Windows calls accept,
// with the file's name.
std::wstring LanguageFile(const wchar_t* name) { return testenv::WinePath(ORV_LANG_DIR) + L"\\" + name; }

// The sample package's entries and a language file, as start-up reads them.
void LoadTexts(const std::wstring& languageFile) {
    // The package entries are global and stay for the whole process, so only the first call reads
    // them; a second load is skipped as soon as the count is above zero.
    if (g_InstallInfos.Count() == 0) {
        const std::wstring sample = setuptest::SampleDir();
        LoadInstallInfos(g_InstallInfos, sample + L"\\Setup.Ini", {sample + L"\\", 61, L"EN"});
    }
    // Runs on each call, unlike the load above, so a test can switch to another language file and
    // TearDown can switch back.
    LoadLangOptions(g_LangOptions, languageFile);
}

// The English language file without one line, as a file of its own.
std::wstring EnglishWithout(const std::wstring& key, const std::wstring& folder) {
    std::wstring text;
    {
        std::string bytes;
        // If the file cannot be opened, the read loop and the decoding below do nothing and the
        // text stays empty.
        HANDLE f = ::CreateFileW(LanguageFile(L"Strings_EN.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        char buffer[65536];
        DWORD n = 0;
        while (f != INVALID_HANDLE_VALUE && ::ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n) bytes.append(buffer, n);
        if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
        // Joins byte pairs, low byte first, from offset 2 on, past the place of the byte order
        // mark: 41 00 becomes 0x0041, the letter A. The casts to unsigned char keep bytes of 0x80
        // and above from being sign-extended into the high half. A single byte left at the end is
        // dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    // The line break in front and the equals sign behind make the key match as a whole, at the
    // start of a line; a key on the very first line is not found.
    const size_t at = text.find(L"\r\n" + key + L"=");
    // Removes the break before the key and the line itself, but keeps the break after it. In
    // "a\r\nkey=1\r\nb" the match is at 1 and the next break at 8, so seven characters go and
    // "a\r\nb" is left. For a last line without a break the count is huge, and erase stops at the
    // end of the text.
    if (at != std::wstring::npos) text.erase(at, text.find(L"\r\n", at + 2) - at);
    const std::wstring path = folder + L"\\Strings.ini";
    setuptest::WriteUtf16(path, text);
    return path;
}

// The manager with the test standing in for the spooler's notifications and the shell.
class TTestManager : public TFormManager {
public:
    // The lambda holds its own shared pointer, so each change source the manager asks for works on
    // the same state as the test, and that state lives as long as either side needs it. Without a
    // second argument a manager gets a fresh state that nobody pushes to.
    explicit TTestManager(int winVer, std::shared_ptr<TScriptedChanges::TShared> changes =
                                          std::make_shared<TScriptedChanges::TShared>())
        : TFormManager({winVer, true}, [changes] { return std::make_unique<TScriptedChanges>(changes); }) {}

    int rebuilds = 0;
    std::vector<std::pair<UINT, std::wstring>> commands;

    // Counts the call and then does the real rebuild, so the list is filled as usual while tests
    // compare the count before and after an event.
    void RefreshSystemPrinters() override {
        ++rebuilds;
        TFormManager::RefreshSystemPrinters();
    }

protected:
    // The base version is not called, so no shell dialog opens; a test reads the action and queue
    // name from the record instead.
    void InvokePrinterCommand(UINT action, const std::wstring& printer) override { commands.emplace_back(action, printer); }
};

using testenv::PumpUntil;

// Asks for column 0, 1, 2 and so on until the control refuses an index, so no column count is
// needed. A title longer than 127 characters would come back cut.
std::vector<std::wstring> ColumnTitles(HWND listView) {
    std::vector<std::wstring> titles;
    for (int i = 0;; ++i) {
        wchar_t text[128] = {};
        LVCOLUMNW col = {LVCF_TEXT};
        col.pszText = text;
        col.cchTextMax = 128;
        if (!ListView_GetColumn(listView, i, &col)) return titles;
        titles.emplace_back(text);
    }
}

// Compares the name with the whole text of each row, starting before the first one; gives -1 when
// no row has it.
int RowOf(HWND listView, const std::wstring& name) {
    LVFINDINFOW find = {LVFI_STRING};
    find.psz = name.c_str();
    return ListView_FindItem(listView, -1, &find);
}

class ManagerForm : public testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so tests can rely on a test driver
    // and on loaded texts.
    void SetUp() override {
        ASSERT_FALSE(spoolertest::TestDriver().empty());
        LoadTexts(LanguageFile(L"Strings_EN.ini"));
    }
    // The language options are global; without this, the shortened file one test loads would still
    // be in force in the next.
    void TearDown() override { LoadTexts(LanguageFile(L"Strings_EN.ini")); }

    std::wstring NewQueue(const std::wstring& stem) { return m_queues.Add(spoolertest::UniqueName(stem)); }
    // Shows the manager with the queue's row selected; the row, or -1 when the queue is not listed.
    static int ShowSelecting(TTestManager& manager, const std::wstring& queue) {
        manager.Create();
        manager.Show(SW_SHOWNOACTIVATE);
        HWND list = manager.Control(L"lvSystemPrinters");
        const int row = RowOf(list, queue);
        // The list view reports the new state to its parent before this call returns, so the
        // manager has handled the selection by the time the row is handed back.
        if (row >= 0) ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
        return row;
    }
    // Destroyed with the fixture, which is after the manager that a test body holds as a local.
    spoolertest::QueueCleanup m_queues;
};

TEST_F(ManagerForm, ColumnTitlesFromTheLanguageFileElseAsDesigned) {
    setuptest::TempFolder folder;
    struct Case { std::wstring file; std::vector<std::wstring> titles; };
    const Case cases[] = {
        {LanguageFile(L"Strings_EN.ini"), {L"Printer name", L"Port", L"Status"}},
        {EnglishWithout(L"lvSystemPrintersTitles", folder.Path()), {L"名称", L"端口", L"状态"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Loaded before the manager is built, so that its controls are made with this case's
        // texts.
        LoadTexts(c.file);
        TTestManager manager(61);
        manager.Create();
        manager.Show(SW_SHOWNOACTIVATE);
        EXPECT_EQ(ColumnTitles(manager.Control(L"lvSystemPrinters")), c.titles);
        // The same in both cases: only the missing line falls back to the designed text, while the
        // rest still comes from the language file.
        EXPECT_EQ(manager.Text(manager.Handle()), L"Printer Manager");
    }
}

TEST_F(ManagerForm, MenuByWindowsVersionOnlyWhileAQueueIsSelected) {
    const std::wstring queue = NewQueue(L"Orvandel menu queue");
    struct Case { int winVer; std::vector<std::wstring> items; };
    const Case cases[] = {
        {61, {L"View jobs", L"Set default printer", L"Printer property", L"Document defaults", L"Print test page", L"Delete"}},
        {51, {L"View jobs", L"Set default printer", L"Printer property", L"Document defaults", L"Delete"}},  // no test page before 6.0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.winVer);
        TTestManager manager(c.winVer);
        manager.Create();
        manager.Show(SW_SHOWNOACTIVATE);
        std::vector<std::wstring> captions;
        const auto& menu = manager.PrinterMenu();
        // Captions are gathered in menu order, so the comparison checks the order as well as the
        // presence of the items.
        for (size_t i = 0; i < menu.ItemCount(); ++i) captions.push_back(menu.Caption(menu.ItemName(i)));
        EXPECT_EQ(captions, c.items);

        HWND list = manager.Control(L"lvSystemPrinters");
        ListView_SetItemState(list, RowOf(list, queue), LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_TRUE(manager.PrinterMenuAttached());
        EXPECT_TRUE(::IsWindowVisible(manager.Control(L"btnSet")));
        // Index -1 addresses all rows, and state 0 under the selected mask clears the selection
        // wherever it is.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
        EXPECT_FALSE(manager.PrinterMenuAttached());
        EXPECT_FALSE(::IsWindowVisible(manager.Control(L"btnSet")));
    }
}

TEST_F(ManagerForm, SystemDialogsOpenForTheSelectedQueue) {
    const std::wstring queue = NewQueue(L"Orvandel dialog queue");
    TTestManager manager(61);
    const int row = ShowSelecting(manager, queue);
    ASSERT_GE(row, 0);
    HWND list = manager.Control(L"lvSystemPrinters");

    struct Case { int command; UINT action; };
    const Case cases[] = {{IDM_MGR_VIEW_JOBS, PRINTACTION_OPEN},
                          {IDM_MGR_OPEN_PROPERTY, PRINTACTION_PROPERTIES},
                          {IDM_MGR_OPEN_DOCUMENT_DEFAULTS, PRINTACTION_DOCUMENTDEFAULTS},
                          {IDM_MGR_PRINT_TEST_PAGE, PRINTACTION_TESTPAGE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Emptied in each round, so that a size of one means this command alone caused exactly one
        // shell call.
        manager.commands.clear();
        ::SendMessageW(manager.Handle(), WM_COMMAND, c.command, 0);
        ASSERT_EQ(manager.commands.size(), 1u);
        EXPECT_EQ(manager.commands[0], std::make_pair(c.action, queue));
    }
    // A double click on a row opens the queue's properties.
    manager.commands.clear();
    // A notification built by hand, with the fields a list view would fill: its handle, its
    // control id, the code and the row hit.
    NMITEMACTIVATE click = {};
    click.hdr = {list, IDC_MGR_LV_SYSTEM_PRINTERS, static_cast<UINT>(NM_DBLCLK)};
    click.iItem = row;
    ::SendMessageW(manager.Handle(), WM_NOTIFY, IDC_MGR_LV_SYSTEM_PRINTERS, reinterpret_cast<LPARAM>(&click));
    ASSERT_EQ(manager.commands.size(), 1u);
    // The cast gives the pair the same element type as the recorded one; pairs of different types
    // would not compare.
    EXPECT_EQ(manager.commands[0], std::make_pair(static_cast<UINT>(PRINTACTION_PROPERTIES), queue));
}

TEST_F(ManagerForm, ABurstOfSpoolerChangesIsOneRebuildOnTheWindowsThread) {
    auto changes = std::make_shared<TScriptedChanges::TShared>();
    TTestManager manager(61, changes);
    manager.Create();
    manager.Show(SW_SHOWNOACTIVATE);  // starts the watcher
    manager.Hide();
    manager.Show(SW_SHOWNOACTIVATE);  // a second show starts no second watcher
    // Taken after both shows, so rebuilds that showing the window may cause are not counted
    // against the burst.
    const int shown = manager.rebuilds;

    // The window's thread does not run while the burst comes in.
    for (DWORD i = 0; i < 40; ++i) changes->Push(0x100 + i);
    // Waits for the watcher to take all 40 changes before any message is pumped; otherwise a
    // rebuild could run in the middle of the burst and a second one would be right.
    testenv::WaitFor([&] { return changes->fetches >= 40; }, 5000);
    ASSERT_EQ(changes->fetches.load(), 40) << "one watcher takes every change once";
    ASSERT_TRUE(PumpUntil([&] { return manager.rebuilds > shown; }));
    testenv::PumpFor(300);  // anything else posted would have run by now
    EXPECT_EQ(manager.rebuilds, shown + 1);
    // The trail of changes behind the port label: time and flags of each.
    const std::wstring trail = manager.Hint(L"lblPrinterPort");
    size_t entries = 0;
    // Each entry holds one separator of three characters, so stepping by 3 goes on just behind the
    // one found.
    for (size_t at = trail.find(L" / "); at != std::wstring::npos; at = trail.find(L" / ", at + 3)) ++entries;
    EXPECT_EQ(entries, 40u);
    // The last change of the burst: 0x100 + 39 is 0x127, written with eight digits.
    EXPECT_NE(trail.find(L" 00000127"), std::wstring::npos) << trail.substr(0, 200);

    // Merging must not swallow later changes: one that comes after the rebuild causes a rebuild of
    // its own.
    changes->Push(0xFF);
    EXPECT_TRUE(PumpUntil([&] { return manager.rebuilds == shown + 2; }));
}

// A deletion changes the printer system as an install does: while another
// install holds the lock, the manager says so and deletes nothing.
TEST_F(ManagerForm, NoDeletionWhileAnotherInstallRuns) {
    // Declared first and so destroyed last, when the manager is gone and the other thread has been
    // joined.
    const setuptest::InstallTurn turn;
    const std::wstring queue = NewQueue(L"Orvandel delete queue");
    // The other install holds the lock on a thread of its own: the lock is a thread's.
    const win::KernelHandle held(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Starts as Failed, so a thread that never reaches the lock cannot pass for one that holds it.
    // It is written before the event is set and read after the wait.
    TInstallMutex::TState otherState = TInstallMutex::TState::Failed;
    std::thread other([&] {
        TInstallMutex lock;
        otherState = lock.TryAcquire();
        ::SetEvent(held.get());
        ::WaitForSingleObject(done.get(), 60000);
    });
    ::WaitForSingleObject(held.get(), 10000);
    // A failed ASSERT returns from the test at once, and destroying a thread that is still
    // joinable ends the process. This guard therefore releases and joins the thread on each way
    // out. Being declared after the events and the thread, it runs while they still exist.
    struct TEnd {
        HANDLE done;
        std::thread& other;
        ~TEnd() {
            ::SetEvent(done);
            other.join();
        }
    } end{done.get(), other};
    ASSERT_EQ(otherState, TInstallMutex::TState::Held);

    TTestManager manager(61);
    ASSERT_GE(ShowSelecting(manager, queue), 0);

    // The question is answered OK; then whatever comes is read and closed.
    std::vector<setuptest::TBox> boxes;
    // A second thread has to press the buttons, because SendMessage below returns only when the
    // command and its message boxes are over. If no box comes within 10 seconds it gives up, and
    // the count checked below is too small.
    std::thread answer([&] {
        for (int i = 0; i < 2; ++i) {
            const auto box = setuptest::WaitForBox(::GetCurrentProcessId(), 10000);
            if (!box) return;
            boxes.push_back(*box);
            setuptest::PressBoxButton(*box, IDOK);
        }
    });
    ::SendMessageW(manager.Handle(), WM_COMMAND, IDM_MGR_DELETE, 0);
    // After the join only this thread uses the boxes, so they need no lock.
    answer.join();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Really need to delete the printer?" + queue);
    EXPECT_EQ(boxes[1].text,
              L"Another installation of a printer driver is in progress. Please install it after that one has finished.");
    // The deletion was confirmed with OK, so it is the lock that kept the queue.
    EXPECT_TRUE(PrinterExists(queue));
}

TEST(AddPortDialog, PortTypeChoosesTheBoxesAndTheNameFollowsTheAddress) {
    // The dialog is created but not shown; whether a control is enabled does not depend on its
    // being visible.
    TFormAddPort dialog;
    dialog.Create();
    auto enabled = [&](const wchar_t* name) { return ::IsWindowEnabled(dialog.Control(name)) != FALSE; };
    EXPECT_TRUE(enabled(L"medtIP"));
    EXPECT_FALSE(enabled(L"edtFileName"));

    ::SendMessageW(dialog.Control(L"rgPortTypeLocalFile"), BM_CLICK, 0, 0);
    for (const wchar_t* name : {L"lblIP", L"medtIP", L"lblPortName", L"medtPortName"}) EXPECT_FALSE(enabled(name)) << name;
    for (const wchar_t* name : {L"edtFileName", L"btnOpenFile"}) EXPECT_TRUE(enabled(name)) << name;
    ::SendMessageW(dialog.Control(L"rgPortTypeTcpIp"), BM_CLICK, 0, 0);
    // Switching back must undo both halves: the address boxes open again and the file boxes close.
    EXPECT_TRUE(enabled(L"medtPortName"));
    EXPECT_FALSE(enabled(L"btnOpenFile"));

    ::SetWindowTextW(dialog.Control(L"medtIP"), L"  192.0.2.9 ");
    // The expected name has no blanks around it, though the address was entered with two before
    // and one behind.
    EXPECT_EQ(dialog.Text(dialog.Control(L"medtPortName")), L"192.0.2.9");
}

}  // namespace
