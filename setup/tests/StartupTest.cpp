// The installer started as a user starts it: workspace, extracted files,
// language choice, manager mode, and the boxes of a failed start.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "SetupProcess.h"

namespace {

using namespace setuptest;

// Each test builds a package folder, starts setup.exe from it as a separate process and judges it
// from outside, by its top-level windows, the files it writes and its exit code. The package has
// to be complete before SetupRun is constructed, because that starts the program. A workspace's
// contents are read while the main window is open, since the folder is gone after exit. A good run
// is closed with WM_CLOSE and ends with 0; a failed start shows a box that has to be dismissed and
// ends with 1.
constexpr wchar_t kFormClass[] = L"OrvandelSetupForm";
constexpr wchar_t kBoxClass[] = L"#32770";

// The one workspace an installer run with `temp` as its temporary folder made.
std::wstring OnlyWorkspace(const std::wstring& temp) {
    // Empty when there is no workspace or more than one, so a caller that gets a path knows it is
    // the single folder there.
    const auto names = ListFolders(WorkspaceRoot(temp));
    return names.size() == 1 ? WorkspaceRoot(temp) + L"\\" + *names.begin() : std::wstring();
}

// A file that cannot be opened gives the same empty string as an empty one, so callers notice it
// only through the content they look for.
std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE f = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n) bytes.append(buffer, n);
    ::CloseHandle(f);
    return bytes;
}

// Joins byte pairs, low byte first, from index 2 on: the byte order mark is skipped without being
// checked, and an odd last byte is dropped. FF FE 70 53 gives the one character 0x5370, 印. The
// casts to unsigned char keep a byte such as 0x82 from being sign-extended into the high byte.
std::wstring Utf16(const std::string& bytes) {
    std::wstring text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

TEST(Startup, WorkspaceIsFilledAndRemovedAtExit) {
    TempFolder pkg, temp;
    MakePackage(pkg.Path());
    SetupRun run(pkg.Path() + L"\\setup.exe", L"", pkg.Path(), temp.Path());
    ASSERT_TRUE(run.Started());
    HWND main = run.WaitForWindow(kFormClass);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(WindowText(main), L"Orvandel Printer Driver Setup");

    const std::wstring ws = OnlyWorkspace(temp.Path());
    ASSERT_FALSE(ws.empty());
    for (const wchar_t* file : {L"\\devsetup.dll", L"\\devsetup64.dll", L"\\bridge64.exe", L"\\Lang\\Strings.ini"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(win::FileExists(ws + file));
    }
    // The Resource copy is made behind the first window.
    for (const wchar_t* file : {L"\\Resource\\logo.bmp", L"\\Resource\\background.png"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(testenv::WaitFor([&] { return win::FileExists(ws + file); }, 10000));
    }
    EXPECT_EQ(ReadBytes(ws + L"\\devsetup64.dll").substr(0, 2), "MZ");
    EXPECT_NE(Utf16(ReadBytes(ws + L"\\Lang\\Strings.ini")).find(L"Installation Guide"), std::wstring::npos);

    ::PostMessageW(main, WM_CLOSE, 0, 0);
    // The exit has to be awaited before looking for the folder, which is removed during the
    // shutdown.
    EXPECT_EQ(run.WaitExit(), 0u);
    EXPECT_FALSE(win::DirectoryExists(ws));
    // The empty file that reserved the workspace's name is gone too, and it
    // never was in the temporary folder itself.
    const std::wstring stem = ws.substr(ws.find_last_of(L'\\') + 1);
    EXPECT_FALSE(win::FileExists(ws + L".tmp"));
    EXPECT_FALSE(win::FileExists(temp.Path() + L"\\" + stem + L".tmp"));
}

TEST(Startup, TwoInstancesGetTwoWorkspacesAndNoResourceCopyWithoutTheFolder) {
    TempFolder pkg, temp;
    MakePackage(pkg.Path(), /*withResource=*/false);
    SetupRun first(pkg.Path() + L"\\setup.exe", L"", pkg.Path(), temp.Path());
    SetupRun second(pkg.Path() + L"\\setup.exe", L"", pkg.Path(), temp.Path());
    HWND a = first.WaitForWindow(kFormClass);
    HWND b = second.WaitForWindow(kFormClass);
    ASSERT_TRUE(a && b);
    // Listed while both programs still run, because a workspace is removed at exit. Two names show
    // that the second start did not share the first one's folder.
    const auto added = ListFolders(WorkspaceRoot(temp.Path()));
    EXPECT_EQ(added.size(), 2u);
    for (const auto& name : added)
        EXPECT_FALSE(win::DirectoryExists(WorkspaceRoot(temp.Path()) + L"\\" + name + L"\\Resource"));
    ::PostMessageW(a, WM_CLOSE, 0, 0);
    ::PostMessageW(b, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.WaitExit(), 0u);
    EXPECT_EQ(second.WaitExit(), 0u);
}

TEST(Startup, LanguageParameterAndManagerMode) {
    struct Case { const wchar_t* args; const wchar_t* title; const wchar_t* marker; };
    // Language codes match in either case, as tc and SC show. The title tells which window came
    // up, the marker which language's Strings.ini was put in the workspace.
    const Case cases[] = {
        {L"tc", L"Orvandel 印表機驅動程式安裝", L"印表機"},
        {L"SC", L"Orvandel 打印机驱动程序安装", L"打印机"},
        {L"XX MANAGER", L"Printer Manager", L"Installation Guide"},  // system language; the manager is the main window
        {L"MANAGER", L"Orvandel Printer Driver Setup", L"Installation Guide"},  // a lone MANAGER is a language
        {L"sc manager", L"打印机管理", L"打印机"},
    };
    TempFolder pkg;
    MakePackage(pkg.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // New for each case, so that OnlyWorkspace sees just this run's folder; the package can be
        // shared.
        TempFolder temp;
        SetupRun run(pkg.Path() + L"\\setup.exe", c.args, pkg.Path(), temp.Path());
        HWND main = run.WaitForWindow(kFormClass);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(WindowText(main), c.title);
        const std::wstring ws = OnlyWorkspace(temp.Path());
        EXPECT_NE(Utf16(ReadBytes(ws + L"\\Lang\\Strings.ini")).find(c.marker), std::wstring::npos);
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(run.WaitExit(), 0u);  // closing the main window, whichever it is, ends the program
    }
}

// The process's top-level windows of the installer's window class, shown or not.
std::vector<HWND> FormWindows(DWORD processId) {
    testenv::WindowQuery forms{processId, kFormClass};
    // Counts windows that exist, not just those on screen: a manager made at start but kept hidden
    // would otherwise go unnoticed.
    forms.hiddenToo = true;
    return testenv::FindTopWindows(forms);
}

HWND WaitForVisibleTitle(const SetupRun& run, const std::wstring& title) {
    return testenv::WaitForTopWindow({run.ProcessId(), kFormClass, title, true}, 20000);
}

TEST(Startup, TheManagerIsMadeWhenFirstOpenedAndBlocksTheMainWindowMeanwhile) {
    TempFolder pkg, temp;
    MakePackage(pkg.Path());
    SetupRun run(pkg.Path() + L"\\setup.exe", L"EN", pkg.Path(), temp.Path());
    HWND main = run.WaitForWindow(kFormClass);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(HurrySplash(run, main));
    EXPECT_EQ(FormWindows(run.ProcessId()).size(), 1u) << "a window not shown at start was made at start";

    // FindWindowExW compares the whole window text, so the ampersand that marks the access key
    // belongs in the search string. It looks only at direct children of the main window.
    HWND button = ::FindWindowExW(main, nullptr, L"Button", L"Printer Port &Setting");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(::IsWindowVisible(button));
    // The second round finds what one opening cannot: a main window that no longer reacts after
    // the first closing, or an extra manager, which would raise the count of windows to 3.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first opening" : "second opening");
        ::PostMessageW(button, BM_CLICK, 0, 0);  // as a click: the modal loop runs inside the handler
        HWND manager = WaitForVisibleTitle(run, L"Printer Manager");
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(::GetWindow(manager, GW_OWNER), main);
        EXPECT_FALSE(::IsWindowEnabled(main));
        EXPECT_EQ(FormWindows(run.ProcessId()).size(), 2u);  // made once, then shown again

        ::PostMessageW(manager, WM_CLOSE, 0, 0);
        // Coming back to the main window shows the maker's splash again.
        EXPECT_NE(run.WaitForWindow(L"OrvandelSetupLayered", 10000), nullptr);
        EXPECT_TRUE(HurrySplash(run, main));
        // The modal loop enables the owner first and hides the manager just after.
        WaitFor([&] { return ::IsWindowEnabled(main) && !::IsWindowVisible(manager); }, 5000);
        // The result of the wait is dropped; checking both conditions again tells which of them
        // failed.
        EXPECT_TRUE(::IsWindowEnabled(main));
        EXPECT_FALSE(::IsWindowVisible(manager));
        EXPECT_EQ(run.WaitExit(200), static_cast<DWORD>(STILL_ACTIVE)) << "closing the manager ended the program";
    }
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.WaitExit(), 0u);
}

TEST(Startup, MissingSetupIniIsReported) {
    TempFolder pkg, elsewhere;
    MakePackage(pkg.Path());
    // Setup.Ini is looked for in the working directory, not beside the program.
    SetupRun run(pkg.Path() + L"\\setup.exe", L"", elsewhere.Path());
    HWND box = run.WaitForWindow(kBoxClass);
    ASSERT_NE(box, nullptr);
    const auto seen = testenv::DismissMessageBox(run.ProcessId());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->caption, L"出錯了");
    EXPECT_EQ(seen->text, L"配置文件（" + elsewhere.Path() + L"\\Setup.Ini）不存在，程序將退出！");
    EXPECT_EQ(run.WaitExit(), 1u);
}

TEST(Startup, WorkspaceThatCannotBeMadeEndsTheStart) {
    TempFolder pkg, temp;
    MakePackage(pkg.Path());
    // A file where the workspace's folders go.
    WriteText(temp.Path() + L"\\Orvandel", "");
    SetupRun run(pkg.Path() + L"\\setup.exe", L"", pkg.Path(), temp.Path());
    ASSERT_NE(run.WaitForWindow(kBoxClass), nullptr);
    // A timeout of 0 does not wait for a window to appear. The box is already up, so a main window
    // shown before the failure would be found now.
    EXPECT_EQ(run.WaitForWindow(kFormClass, 0), nullptr);
    const auto seen = testenv::DismissMessageBox(run.ProcessId());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->caption, L"Error");
    EXPECT_TRUE(seen->text.starts_with(L"Cannot create the folder " + WorkspaceRoot(temp.Path()) + L":\r\n"))
        << testing::PrintToString(seen->text);
    EXPECT_EQ(run.WaitExit(), 1u);
}

TEST(Startup, ConfigurationErrorEndsWithTheSectionName) {
    struct Case { std::string ini; std::wstring text; };
    // In the first case the complete section [First] does not save the start: [Broken one] lacks
    // PrinterHWID, and the message opens with its name. In the second there are no sections, so
    // the largest index is 0 - 1 = -1 and asking for index 0 is already out of range.
    const Case cases[] = {
        {"[First]\r\nPrinterName=A\r\nPrinterHWID=H\r\nDriverDir=Drivers\\OTH80\r\nINF.2K=OTH80.inf\r\nINF.X64=OTH80.inf\r\n"
         "[Broken one]\r\nPrinterName=B\r\n",
         L"Broken one 配置文件出错，没有指定打印机硬件ID！"},
        {"; no sections at all\r\n", L"获取设置组的时候超出索引，最大为-1，输入为0"},
    };
    for (const auto& c : cases) {
        TempFolder pkg;
        MakePackage(pkg.Path());
        WriteText(pkg.Path() + L"\\Setup.Ini", c.ini);
        SetupRun run(pkg.Path() + L"\\setup.exe", L"", pkg.Path());
        HWND box = run.WaitForWindow(kBoxClass);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(run.WaitForWindow(kFormClass, 0), nullptr);  // no window of the program was shown
        const auto seen = testenv::DismissMessageBox(run.ProcessId());
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->text, c.text);
        EXPECT_EQ(run.WaitExit(), 1u);
    }
}

}  // namespace
