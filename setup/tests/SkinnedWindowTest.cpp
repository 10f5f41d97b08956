// The skinned main window and its progress window driven as a user drives
// them: the installer (with the device-install library's scripted stand-ins)
// runs on a copy of the skinned sample package; the test moves the mouse and
// clicks with real input, reads what the screen shows, answers each box and
// then looks at Wine's spooler.
#include <windows.h>
#include <commctrl.h>
#include <wincodec.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Accessibility.h"
#include "DevSetupFixture.h"
#include "EngineTestEnv.h"
#include "PictureRows.h"
#include "RemoteControls.h"
#include "SetupProcess.h"
#include "engine/DriverStaging.h"
#include "system/InstallMutex.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "testing/Screenshot.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Text.h"

namespace {

using namespace setuptest;
using enginetest::EnvSwitch;

constexpr wchar_t kSkinClass[] = L"OrvandelSetupLayered";
constexpr wchar_t kProgressClass[] = L"OrvandelSetupBorderless";
constexpr int kProgressBarId = 1601, kProgressTextId = 1602;  // forms/ControlIds.h
constexpr COLORREF kKey = RGB(178, 28, 118);
// Colours of the sample's pictures (sample-skinned/draw.sh).
constexpr COLORREF kButtonFace = RGB(0xFF, 0xFF, 0xFF), kButtonHover = RGB(0xF0, 0xA8, 0x30);
constexpr COLORREF kWorkArea = RGB(0xEE, 0xF2, 0xF8), kTitleBand = RGB(0x1F, 0x3C, 0x68);

// Client points inside each picture, off its text (designed pixels = device pixels at 96 DPI).
constexpr POINT kInstall = {553, 169}, kDecoration = {553, 218}, kManager = {550, 250};
constexpr POINT kLinks[4] = {{550, 326}, {550, 374}, {550, 421}, {550, 469}};  // Image2 ... Image5

// Real input, as the user's mouse makes it: the window under the cursor gets it.
// The display's pointer is shared with the other prefix's tests, while each
// Wine server remembers where it last put it and moves nothing when asked
// for that place again: so the pointer goes through a neighbouring point,
// and the last move always moves it.
void MouseTo(POINT screen) {
    const auto move = [](int x, int y) {
        INPUT in = {};
        in.type = INPUT_MOUSE;
        in.mi.dx = MulDiv(x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = MulDiv(y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        ::SendInput(1, &in, sizeof in);
    };
    move(screen.x + 1, screen.y + 1);
    move(screen.x, screen.y);
}
void MouseButton(bool down) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &in, sizeof in);
}

// The key language suffix of this Windows, as the installer finds it. Wine
// takes the system language from the locale a program starts with, so the
// Chinese runs of the language test are test programs of their own
// (setup/CMakeLists.txt: LC_ALL and LOCPATH for the locales of the build tree).
std::wstring SystemLanguageSuffix() {
    switch (PRIMARYLANGID(::GetSystemDefaultLangID()) == LANG_CHINESE ? SUBLANGID(::GetSystemDefaultLangID()) : 0) {
    case SUBLANG_CHINESE_SIMPLIFIED:
    case SUBLANG_CHINESE_SINGAPORE:
        return L"SC";
    case SUBLANG_CHINESE_TRADITIONAL:
    case SUBLANG_CHINESE_HONGKONG:
    case SUBLANG_CHINESE_MACAU:
        return L"TC";
    default:
        return L"EN";
    }
}

// The installer on a copy of the skinned sample package.
class TSkinnedRun {
public:
    explicit TSkinnedRun(const std::wstring& args = L"EN",
                         const std::function<void(const std::wstring&)>& prepare = nullptr) {
        win::CopyTree(testenv::WinePath(ORV_SKINNED_SAMPLE_DIR), m_pkg.Path());
        if (prepare) prepare(m_pkg.Path());
        ::CopyFileW(testenv::WinePath(ORV_SETUP_STANDIN_EXE).c_str(), (m_pkg.Path() + L"\\setup.exe").c_str(), FALSE);
        ::CopyFileW((win::ProgramFolder() + L"DER_ER.DLL").c_str(), (m_pkg.Path() + L"\\DER_ER.DLL").c_str(), FALSE);
        m_run = std::make_unique<SetupRun>(m_pkg.Path() + L"\\setup.exe", args, m_pkg.Path(), m_temp.Path());
        // The mouse is not left over a button by an earlier test when the window comes.
        MouseAway();
    }
    ~TSkinnedRun() {
        if (testing::Test::HasFailure()) ShowTheScreen();
        if (m_main && ::IsWindow(m_main)) ::PostMessageW(m_main, WM_CLOSE, 0, 0);
        m_run->WaitExit(5000);
    }
    TSkinnedRun(const TSkinnedRun&) = delete;
    TSkinnedRun& operator=(const TSkinnedRun&) = delete;

    const std::wstring& Package() const { return m_pkg.Path(); }
    // The installer's workspace (one a run), or empty.
    std::wstring Workspace() const {
        const std::wstring root = WorkspaceRoot(m_temp.Path());
        const auto folders = ListFolders(root);
        return folders.size() == 1 ? root + L"\\" + *folders.begin() : std::wstring();
    }
    DWORD Pid() const { return m_run->ProcessId(); }
    HWND Main() const { return m_main; }
    const SetupRun& Process() const { return *m_run; }

    // The window shown and painted.
    bool Ready() {
        m_main = m_run->WaitForWindow(kSkinClass);
        if (!m_main) return false;
        ::Sleep(400);
        return true;
    }
    POINT Screen(POINT client) const {
        ::ClientToScreen(m_main, &client);
        return client;
    }
    COLORREF Pixel(POINT client) const { return ScreenPixel(Screen(client)); }
    // Whether the screen shows `colour` at a client point within `ms`: a
    // window just shown may not have painted yet, and until it has, the
    // screen still shows what was there before.
    testing::AssertionResult Shows(POINT at, COLORREF colour, DWORD ms = 3000) const {
        if (WaitFor([&] { return Pixel(at) == colour; }, ms)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "(" << at.x << "," << at.y << ") shows " << std::hex << Pixel(at)
                                           << " instead of " << colour;
    }
    // Moves the mouse onto a client point and waits until what is there shows `colour`.
    bool HoverShows(POINT over, POINT at, COLORREF colour) const {
        MouseTo(Screen(over));
        return WaitFor([&] { return Pixel(at) == colour; }, 3000);
    }
    void Click(POINT client) const {
        MouseTo(Screen(client));
        ::Sleep(100);
        MouseButton(true);
        MouseButton(false);
    }
    void MouseAway() const { MouseTo({0, 0}); }

    HWND Window(const wchar_t* cls, const wchar_t* title = nullptr, DWORD ms = 20000) const {
        return WaitForVisible(Pid(), cls, title, ms);
    }
    std::optional<TBox> Box(DWORD ms = 30000) const { return WaitForBox(Pid(), ms); }
    static void Press(const TBox& box, int button) { PressBoxButton(box, button); }
    // Clicks the install button and says Yes to its question: the progress
    // window, or null when either did not come.
    HWND StartInstall() const {
        Click(kInstall);
        const auto question = Box();
        if (!question) return nullptr;
        EXPECT_EQ(question->text.rfind(L"Please connect the PC interface cable to the printer", 0), 0u) << question->text;
        Press(*question, IDYES);
        return Window(kProgressClass, L"FormInstalling");
    }
    // The install has ended: the progress window has gone and the main window takes input.
    bool Idle(DWORD ms = 30000) const {
        return WaitFor([&] { return ::IsWindowEnabled(m_main) && !Window(kProgressClass, nullptr, 0); }, ms);
    }

private:
    // What the screen showed when the test failed: the visible windows in
    // the output and a picture of the whole screen beside the screenshots.
    void ShowTheScreen() const {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = info ? info->name() : "unknown";
        const std::wstring shot = testenv::WinePath(ORV_SHOTS_DIR) + L"\\failed_" + win::fromAnsi(name) + L".bmp";
        testenv::SaveScreenshot(::GetDesktopWindow(), shot);
        std::printf("installer pid %lu; visible windows, topmost first (screen picture: %s):\n", Pid(),
                    win::toUtf8(shot).c_str());
        for (HWND h : testenv::FindTopWindows({})) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(h, &pid);
            RECT r{};
            ::GetWindowRect(h, &r);
            std::printf("  pid %lu  %s  \"%s\"  (%ld,%ld)-(%ld,%ld)\n", pid, win::toUtf8(WindowClass(h)).c_str(),
                        win::toUtf8(WindowText(h)).c_str(), r.left, r.top, r.right, r.bottom);
        }
    }

    TempFolder m_pkg, m_temp;
    std::unique_ptr<SetupRun> m_run;
    HWND m_main = nullptr;
};

// Entry 0's key of the variant's Setup.Ini (UTF-16; the profile functions keep it so).
void SetEntryKey(const std::wstring& pkg, const wchar_t* key, const wchar_t* value) {
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Orvandel PT-200", key, value, (pkg + L"\\Setup.Ini").c_str()));
}

class SkinnedWindow : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(enginetest::PrintUiFixtureInstalled()) << "the stand-in printui.dll is missing: run scripts/wine-env.sh up";
        std::wstring previous;
        if (GetDefaultPrinterName(previous)) m_previousDefault = previous;
        m_cleanup.queues = {L"Orvandel PT-200", L"Orvandel PT-200 (Copy 1)"};
        m_cleanup.drivers = {L"Orvandel PT-200"};
        m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"3758096907");  // no printer attached
        const std::wstring staging = DriverStagingFolder(L"Orvandel", L"Orvandel PT-200");
        m_staged = staging;
        m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", staging + L"\\OPT200.inf");
        m_script.Set(L"ORV_FIXTURE_MODEL", L"Orvandel PT-200");
    }
    void TearDown() override {
        if (m_previousDefault) SetDefaultPrinterName(*m_previousDefault);
        if (!m_staged.empty()) win::DeleteTree(m_staged);
    }

    spoolertest::DefaultPrinterLock m_lock;
    devsetuptest::Script m_script;
    enginetest::SpoolerCleanup m_cleanup;
    std::optional<std::wstring> m_previousDefault;
    std::wstring m_staged;
};

std::wstring Installed(const std::wstring& queue, const std::wstring& port) {
    return L"Printer driver (" + queue + L") has been successfully installed to print port " + port + L".";
}

TEST_F(SkinnedWindow, IsShapedByItsKeyColourAndShowsTheLinkedButtons) {
    struct Case {
        const char* name;
        bool onlyButton3;  // every link but Button3Link emptied
    };
    for (const Case& c : {Case{"all four links", false}, Case{"only Button3Link", true}}) {
        SCOPED_TRACE(c.name);
        TSkinnedRun run(L"EN", [&](const std::wstring& pkg) {
            if (!c.onlyButton3) return;
            for (const wchar_t* key : {L"Button2Link.EN", L"Button4Link.EN", L"Button5Link.EN"}) SetEntryKey(pkg, key, L"");
        });
        ASSERT_TRUE(run.Ready());
        EXPECT_EQ(WindowText(run.Main()), L"Orvandel");
        RECT r{};
        ::GetClientRect(run.Main(), &r);
        EXPECT_EQ(r.right, 800);
        EXPECT_EQ(r.bottom, 600);
        run.MouseAway();
        // The margin is see-through; the title band and the work area are the background's.
        EXPECT_NE(run.Pixel({3, 300}), kKey);
        EXPECT_TRUE(run.Shows({400, 40}, kTitleBand));
        EXPECT_TRUE(run.Shows({400, 580}, kWorkArea));
        EXPECT_TRUE(run.Shows(kInstall, kButtonFace));
        EXPECT_TRUE(run.Shows(kManager, kButtonFace));  // PrinterManager=1
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE("Image" + std::to_string(i + 2));
            const bool shown = !c.onlyButton3 || i == 1;
            EXPECT_TRUE(run.Shows(kLinks[i], shown ? kButtonFace : kWorkArea));
        }
    }
}

TEST_F(SkinnedWindow, ButtonsShowTheirHoverPicturesAndTheInstallButtonItsDecoration) {
    TSkinnedRun run;
    ASSERT_TRUE(run.Ready());
    EXPECT_TRUE(run.HoverShows(kInstall, kInstall, kButtonHover));
    EXPECT_TRUE(run.Shows(kDecoration, kButtonHover));
    EXPECT_TRUE(run.HoverShows(kLinks[0], kLinks[0], kButtonHover));
    EXPECT_TRUE(run.Shows(kInstall, kButtonFace));  // left: normal again
    EXPECT_TRUE(run.Shows(kDecoration, kButtonFace));
    run.MouseAway();
    EXPECT_TRUE(run.Shows(kLinks[0], kButtonFace));
}

TEST_F(SkinnedWindow, TheTitleAreaDragsTheWindowDownToRow94) {
    for (const int row : {94, 95}) {
        SCOPED_TRACE(row);
        TSkinnedRun run;
        ASSERT_TRUE(run.Ready());
        RECT before{}, after{};
        ::GetWindowRect(run.Main(), &before);
        MouseTo(run.Screen({300, row}));
        ::Sleep(100);
        MouseButton(true);
        ::Sleep(100);
        for (int step = 1; step <= 5; ++step) {
            MouseTo(run.Screen({300 + 8 * step, row + 6 * step}));
            ::Sleep(50);
        }
        MouseButton(false);
        ::Sleep(300);
        ::GetWindowRect(run.Main(), &after);
        if (row == 94) {
            EXPECT_NE(after.left, before.left) << "no drag";
            EXPECT_NE(after.top, before.top) << "no drag";
        } else {
            EXPECT_EQ(after.left, before.left);
            EXPECT_EQ(after.top, before.top);
        }
    }
}

// The folder windows a link's fallback opened (the shell's, in a process of
// its own): their titles name the folder.
std::vector<HWND> FolderWindows(const std::wstring& folderName) {
    std::vector<HWND> found;
    for (const wchar_t* cls : {L"ExplorerWClass", L"ExploreWClass", L"CabinetWClass"})
        if (HWND w = testenv::FindTopWindow({0, cls, folderName})) found.push_back(w);
    return found;
}

// No program opens PDF documents while this lives (Wine's prefix hands
// them to its browser): the type's class is taken from ".pdf" and given back.
class TNoPdfProgram {
public:
    TNoPdfProgram() {
        if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L".pdf", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        wchar_t value[256] = {};
        DWORD size = sizeof value - sizeof(wchar_t), type = 0;
        if (::RegQueryValueExW(m_key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
            type == REG_SZ)
            m_class = value;
        ::RegDeleteValueW(m_key, nullptr);
    }
    ~TNoPdfProgram() {
        if (!m_key) return;
        if (m_class)
            ::RegSetValueExW(m_key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(m_class->c_str()),
                             static_cast<DWORD>((m_class->size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(m_key);
    }
    TNoPdfProgram(const TNoPdfProgram&) = delete;
    TNoPdfProgram& operator=(const TNoPdfProgram&) = delete;

private:
    HKEY m_key = nullptr;
    std::optional<std::wstring> m_class;
};

// Closes the folder windows; a shell process that stays would keep the
// test run's output open, so it is ended.
void CloseFolderWindows(const std::vector<HWND>& windows) {
    for (HWND w : windows) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        ::PostMessageW(w, WM_CLOSE, 0, 0);
        if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            if (::WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) ::TerminateProcess(process, 1);
            ::CloseHandle(process);
        }
    }
}

// A link scheme of the test's own, "httporv:", whose open command writes the
// link it is given into a file: what a browser would get, without one.
class TLinkRecorder {
public:
    explicit TLinkRecorder(std::wstring file) : m_file(std::move(file)) {
        const std::wstring command = L"cmd.exe /c echo %1>\"" + m_file + L"\"";
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, L"httporv", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        m_ok = ::RegSetValueExW(key, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t)) ==
               ERROR_SUCCESS;
        ::RegCloseKey(key);
        if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, L"httporv\\shell\\open\\command", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr) != ERROR_SUCCESS) {
            m_ok = false;
            return;
        }
        m_ok = m_ok && ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
        ::RegCloseKey(key);
    }
    ~TLinkRecorder() { ::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"httporv"); }
    TLinkRecorder(const TLinkRecorder&) = delete;
    TLinkRecorder& operator=(const TLinkRecorder&) = delete;

    bool Ok() const { return m_ok; }
    // The link the command was given, once it has run.
    std::optional<std::wstring> Opened() const {
        auto text = win::ReadTextFile(m_file);
        if (!text) return std::nullopt;
        while (!text->empty() && (text->back() == L'\n' || text->back() == L'\r' || text->back() == L' ')) text->pop_back();
        if (text->empty()) return std::nullopt;
        return text;
    }

private:
    std::wstring m_file;
    bool m_ok = false;
};

TEST_F(SkinnedWindow, LinksTellWhatIsMissingOrCannotBeOpened) {
    const TNoPdfProgram noPdf;
    TSkinnedRun run(L"EN", [](const std::wstring& pkg) {
        ::CreateDirectoryW((pkg + L"\\Papers").c_str(), nullptr);
        for (const wchar_t* file : {L"gone.txt", L"data.xyz", L"manual.pdf"})
            setuptest::WriteText(pkg + L"\\Papers\\" + file, "no program opens this");
        SetEntryKey(pkg, L"Button2Link.EN", L"Papers\\gone.txt");
        SetEntryKey(pkg, L"Button3Link.EN", L"Papers\\data.xyz");
        SetEntryKey(pkg, L"Button4Link.EN", L"Papers\\manual.pdf");
    });
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(::DeleteFileW((run.Package() + L"\\Papers\\gone.txt").c_str()));

    struct Case {
        const char* name;
        POINT button;
        std::wstring text;
        bool folder;  // the link's folder opens after the box
    };
    const Case cases[] = {
        {"a file gone since the start", kLinks[0], L"The specified file or path is not available", false},
        {"no program for the extension",
         kLinks[1],
         L"The system is not installed the software that can open the file suffix (xyz) of the document, please install "
         L"and then open the file.",
         true},
        {"no PDF program, no PDFReader", kLinks[2], L"PDF reading software is not installed, please install PDF reading software.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.Click(c.button);
        const auto box = run.Box();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->caption, L"Error");
        EXPECT_EQ(box->text, c.text);
        TSkinnedRun::Press(*box, IDOK);
        if (!c.folder) continue;
        std::vector<HWND> folders;
        EXPECT_TRUE(WaitFor([&] { return !(folders = FolderWindows(L"Papers")).empty(); }, 10000)) << "no folder opened";
        CloseFolderWindows(folders);
    }
}

// A web link goes to the shell as it stands: nothing checks it as a file.
TEST_F(SkinnedWindow, AWebLinkIsOpenedWithoutACheck) {
    const std::wstring link = L"httporv://orvandel.example/drivers";
    TempFolder out;
    const TLinkRecorder recorder(out.Path() + L"\\opened.txt");
    ASSERT_TRUE(recorder.Ok());
    TSkinnedRun run(L"EN", [&](const std::wstring& pkg) { SetEntryKey(pkg, L"Button4Link.EN", link.c_str()); });
    ASSERT_TRUE(run.Ready());
    run.Click(kLinks[2]);
    std::optional<std::wstring> opened;
    EXPECT_TRUE(WaitFor([&] { return (opened = recorder.Opened()).has_value(); }, 15000)) << "the link was not opened";
    EXPECT_EQ(opened.value_or(L""), link);
    const auto box = run.Box(500);
    EXPECT_FALSE(box) << box->text;
}

// Without the Print Spooler service the picture-drawn window never shows
// (it is made while the spooler is asked): the box says why, and the
// program ends, its workspace gone.
TEST_F(SkinnedWindow, AStoppedSpoolerIsToldAndTheWindowNeverShows) {
    EnvSwitch stopped(L"ORV_STANDIN_FAULTS", L"NoSpooler");
    TSkinnedRun run;
    const auto box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text.rfind(L"The Print Spooler service is not running, so no printer can be installed", 0), 0u)
        << win::toUtf8(box->text);
    EXPECT_EQ(testenv::FindTopWindow({run.Pid(), kSkinClass}), nullptr) << "the window came";
    TSkinnedRun::Press(*box, IDOK);
    EXPECT_EQ(run.Process().WaitExit(10000), 1u);
    EXPECT_EQ(testenv::FindTopWindow({run.Pid(), kSkinClass, L"", false, true}), nullptr) << "a window was left";
    EXPECT_EQ(run.Workspace(), L"");
}

// With the background picture missing, the error is shown and start-up goes
// on: the window keeps its own pictures from there, all four link buttons
// included, even those whose link is empty.
TEST_F(SkinnedWindow, AMissingBackgroundIsReportedAndTheWindowStillComes) {
    TSkinnedRun run(L"EN", [](const std::wstring& pkg) {
        ::DeleteFileW((pkg + L"\\Resource\\MainBack.EN.png").c_str());
        for (const wchar_t* key : {L"Button2Link.EN", L"Button4Link.EN", L"Button5Link.EN"}) SetEntryKey(pkg, key, L"");
    });
    const auto box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, L"Error");
    EXPECT_NE(box->text.find(L"MainBack.EN.png"), std::wstring::npos) << box->text;
    TSkinnedRun::Press(*box, IDOK);
    ASSERT_TRUE(run.Ready());
    run.MouseAway();
    EXPECT_TRUE(run.Shows({400, 580}, kTitleBand));  // the design-time panel, not the picture's work area
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("Image" + std::to_string(i + 2));
        EXPECT_TRUE(run.Shows(kLinks[i], kButtonFace));
    }
    // Still a window to install from.
    run.Click(kInstall);
    const auto question = run.Box();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text.rfind(L"Please connect the PC interface cable to the printer", 0), 0u) << question->text;
    TSkinnedRun::Press(*question, IDNO);
}

// With a PDF reader's installer named by the entry, the user is asked
// whether to run it; No opens the PDF's folder instead.
TEST_F(SkinnedWindow, APdfWithoutAProgramOffersThePdfReader) {
    const TNoPdfProgram noPdf;
    TSkinnedRun run(L"EN", [](const std::wstring& pkg) {
        ::CreateDirectoryW((pkg + L"\\Papers").c_str(), nullptr);
        setuptest::WriteText(pkg + L"\\Papers\\manual.pdf", "no program opens this");
        setuptest::WriteText(pkg + L"\\Papers\\ReaderSetup.exe", "not run: the user says No");
        SetEntryKey(pkg, L"Button2Link.EN", L"Papers\\manual.pdf");
        SetEntryKey(pkg, L"PDFReader.EN", L"Papers\\ReaderSetup.exe");
    });
    ASSERT_TRUE(run.Ready());
    run.Click(kLinks[0]);
    const auto box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, L"Error");
    EXPECT_EQ(box->text.rfind(L"PDF reading software is not installed, please install and then open the document.", 0), 0u)
        << box->text;
    EXPECT_NE(::GetDlgItem(box->window, IDNO), nullptr);
    TSkinnedRun::Press(*box, IDNO);
    std::vector<HWND> folders;
    EXPECT_TRUE(WaitFor([&] { return !(folders = FolderWindows(L"Papers")).empty(); }, 10000)) << "no folder opened";
    CloseFolderWindows(folders);
}

TEST_F(SkinnedWindow, TheManagerMinimiseAndCloseButtons) {
    TSkinnedRun run;
    ASSERT_TRUE(run.Ready());
    run.Click(kManager);
    HWND manager = run.Window(L"OrvandelSetupForm");
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(run.Main()));
    ::PostMessageW(manager, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(run.Main()); }, 5000));

    run.Click({716, 39});  // minimise
    EXPECT_TRUE(WaitFor([&] { return ::IsIconic(run.Main()) != FALSE; }, 5000));
    ::ShowWindowAsync(run.Main(), SW_RESTORE);
    ASSERT_TRUE(WaitFor([&] { return !::IsIconic(run.Main()); }, 5000));
    ::Sleep(300);
    run.Click({756, 39});  // close: the program ends
    EXPECT_EQ(run.Process().WaitExit(10000), 0u);
}

TEST_F(SkinnedWindow, InstallsThroughTheProgressWindow) {
    TSkinnedRun run;
    ASSERT_TRUE(run.Ready());
    HWND progress = run.StartInstall();
    ASSERT_NE(progress, nullptr);
    // Closing the main window meanwhile is refused: the install goes on to its end.
    ::PostMessageW(run.Main(), WM_CLOSE, 0, 0);
    ::Sleep(250);  // painted; the install thread starts after 500 ms
    EXPECT_TRUE(testenv::SaveScreenshot(progress, testenv::WinePath(ORV_SHOTS_DIR) + L"\\skinned_progress_EN.bmp"));
    RECT pr{}, mr{};
    ::GetClientRect(progress, &pr);
    EXPECT_EQ(pr.right, 322);
    EXPECT_EQ(pr.bottom, 40);
    ::GetWindowRect(progress, &pr);
    ::GetWindowRect(run.Main(), &mr);
    EXPECT_NEAR((pr.left + pr.right) / 2, (mr.left + mr.right) / 2, 1);
    EXPECT_NEAR((pr.top + pr.bottom) / 2, (mr.top + mr.bottom) / 2, 1);
    EXPECT_FALSE(::IsWindowEnabled(run.Main()));
    EXPECT_EQ(WindowText(::GetDlgItem(progress, kProgressTextId)), L"Installing printer driver");
    // A screen reader names the bar by that text.
    EXPECT_EQ(ReadAccessible(::GetDlgItem(progress, kProgressBarId)).value_or(TAccessible{}).name,
              L"Installing printer driver");

    // Until the outcome box: the bar steps through 0, 20, ..., 120 and back to 0.
    std::vector<int> seen;
    std::optional<TBox> outcome;
    WaitFor([&] {
        const int pos = static_cast<int>(::SendMessageW(::GetDlgItem(progress, kProgressBarId), PBM_GETPOS, 0, 0));
        if (seen.empty() || seen.back() != pos) seen.push_back(pos);
        outcome = run.Box(0);
        return outcome.has_value();
    }, 30000);
    ASSERT_TRUE(outcome);
    // The install starts half a second after the window shows, the bar steps every 0.2 s.
    ASSERT_GE(seen.size(), 3u) << "the bar never stepped before the end";
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i] == seen[i - 1] + 20 || (seen[i] == 0 && seen[i - 1] == 120)) << seen[i - 1] << " -> " << seen[i];
    }
    EXPECT_EQ(seen.back(), 120);  // full at the end
    EXPECT_EQ(WindowText(::GetDlgItem(progress, kProgressTextId)), L"Driver install finish");
    EXPECT_EQ(::GetWindow(outcome->window, GW_OWNER), progress);
    EXPECT_EQ(outcome->text, Installed(L"Orvandel PT-200", L"LPT1:"));
    EXPECT_TRUE(::IsWindow(run.Main())) << "the main window closed during the install";
    ::Sleep(300);
    EXPECT_TRUE(testenv::SaveScreenshot(run.Main(), testenv::WinePath(ORV_SHOTS_DIR) + L"\\skinned_installed_EN.bmp"));
    TSkinnedRun::Press(*outcome, IDOK);
    ASSERT_TRUE(run.Idle());

    const auto info = ReadPrinterInfo2(L"Orvandel PT-200");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->PortName, L"LPT1:");
    std::wstring defaultPrinter;
    ASSERT_TRUE(GetDefaultPrinterName(defaultPrinter));
    EXPECT_EQ(defaultPrinter, L"Orvandel PT-200");  // AlwaysSetDefault
    // The progress window's show handler ran once: one hardware re-scan.
    WaitFor([&] { return !m_script.CallsOf(L"RefreshHW").empty(); }, 5000);
    EXPECT_EQ(m_script.CallsOf(L"RefreshHW").size(), 1u);
}

// While another install holds the lock, the install button starts nothing
// (the box says why); afterwards the install runs.
TEST_F(SkinnedWindow, AnotherInstallKeepsTheInstallOut) {
    const InstallTurn turn;
    TInstallMutex other;  // as another installer, unattended or not, holds it
    ASSERT_EQ(other.TryAcquire(), TInstallMutex::TState::Held);
    TSkinnedRun run;
    ASSERT_TRUE(run.Ready());
    run.Click(kInstall);
    const auto box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text,
              L"Another installation of a printer driver is in progress. Please install it after that one has finished.");
    TSkinnedRun::Press(*box, IDOK);
    EXPECT_EQ(run.Window(kProgressClass, L"FormInstalling", 1000), nullptr) << "an install started";
    EXPECT_FALSE(PrinterExists(L"Orvandel PT-200"));

    other.Release();
    ASSERT_NE(run.StartInstall(), nullptr);
    const auto outcome = run.Box(60000);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text, Installed(L"Orvandel PT-200", L"LPT1:"));
    TSkinnedRun::Press(*outcome, IDOK);
    ASSERT_TRUE(run.Idle());
    EXPECT_TRUE(PrinterExists(L"Orvandel PT-200"));
}

// The shipped 32-bit installer on 64-bit Windows installs online through
// the bridge; the progress window is the bridge's owner window, and the
// install thread waits for its report or its end.
TEST_F(SkinnedWindow, TheBridgesOutcomeDecidesTheOnlineInstall) {
    if (sizeof(void*) != 4 || !testenv::On64BitWindows()) GTEST_SKIP() << "only the 32-bit installer on 64-bit Windows uses the bridge";
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"259");  // present
    struct Case {
        const char* name;
        const wchar_t* result;
        const wchar_t* queues;
        std::wstring text;
        bool queue;
    };
    const Case cases[] = {
        {"reports success", L"0", L"LPT1:", Installed(L"Orvandel PT-200", L"LPT1:"), true},
        {"reports failure: offline instead", L"2", L"", Installed(L"Orvandel PT-200", L"LPT1:"), true},
        {"ends without a report", L"exit", L"",
         L"Printer driver installation process failed: \r\n" + win::systemErrorText(1067) + L"\r\nPlease install it later!",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_script.ClearLog();
        m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", c.result);
        m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", c.queues);
        TSkinnedRun run;
        ASSERT_TRUE(run.Ready());
        HWND progress = run.StartInstall();
        ASSERT_NE(progress, nullptr);
        const auto box = run.Box(60000);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, c.text);
        EXPECT_EQ(::GetWindow(box->window, GW_OWNER), progress);
        TSkinnedRun::Press(*box, IDOK);
        ASSERT_TRUE(run.Idle());
        EXPECT_EQ(m_script.CallsOf(L"FuncDevSetup").size(), 1u);
        EXPECT_EQ(PrinterExists(L"Orvandel PT-200"), c.queue);
        EXPECT_FALSE(PrinterExists(L"Orvandel PT-200 (Copy 1)"));
        spoolertest::DeleteQueue(L"Orvandel PT-200");
    }
}

// By keyboard alone: Tab visits the picture buttons in the order the eye
// reads them, each named for a screen reader in the user's language; the
// focused one shows its hover picture; Space presses it, Enter installs.
TEST_F(SkinnedWindow, TheKeyboardAloneReachesEveryButtonAndInstalls) {
    struct Case {
        const wchar_t* language;
        std::vector<std::wstring> names;  // in the order Tab visits them
    };
    const Case cases[] = {
        {L"EN", {L"Install", L"Printer ports", L"Open InstallGuide.txt", L"Open TH-58 Quick Setup.txt",
                 L"Open http://www.example.com/", L"Open OPT200", L"Minimize", L"Close"}},
        {L"SC", {L"安装", L"打印机端口", L"打开 InstallGuide.txt", L"打开 TH-58 Quick Setup.txt",
                 L"打开 http://www.example.com/", L"打开 OPT200", L"最小化", L"关闭"}},
        {L"TC", {L"安裝", L"印表機連接埠", L"開啟 InstallGuide.txt", L"開啟 TH-58 Quick Setup.txt",
                 L"開啟 http://www.example.com/", L"開啟 OPT200", L"最小化", L"關閉"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::toUtf8(c.language));
        TSkinnedRun run(c.language);
        ASSERT_TRUE(run.Ready());
        std::vector<std::wstring> names;
        for (size_t i = 0; i <= c.names.size(); ++i) {  // once round, back to the first
            HWND focus = TabOn(run.Main());
            ASSERT_TRUE(::IsChild(run.Main(), focus));
            // A button control drawn by the window: the system reads it as a push button.
            EXPECT_EQ(WindowClass(focus), L"Button");
            EXPECT_EQ(::GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
            const auto read = ReadAccessible(focus);
            ASSERT_TRUE(read);
            names.push_back(read->name);
        }
        std::vector<std::wstring> expected = c.names;
        expected.push_back(c.names.front());
        EXPECT_EQ(names, expected);
    }

    TSkinnedRun run;
    ASSERT_TRUE(run.Ready());
    // The focus shows as the hover picture, the install button's with its decoration.
    TabOn(run.Main());
    EXPECT_TRUE(run.Shows(kInstall, kButtonHover));
    EXPECT_TRUE(run.Shows(kDecoration, kButtonHover));
    EXPECT_TRUE(run.Shows(kManager, kButtonFace));
    TabOn(run.Main());
    EXPECT_TRUE(run.Shows(kManager, kButtonHover));
    EXPECT_TRUE(testenv::SaveScreenshot(run.Main(), testenv::WinePath(ORV_SHOTS_DIR) + L"\\skinned_focus_EN.bmp"));
    EXPECT_TRUE(run.Shows(kInstall, kButtonFace));
    EXPECT_TRUE(run.Shows(kDecoration, kButtonFace));
    // Space presses the focused button: the manager; Esc closes it again.
    PressKey(run.Main(), VK_SPACE);
    HWND manager = run.Window(L"OrvandelSetupForm");
    ASSERT_NE(manager, nullptr);
    ::PostMessageW(manager, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(run.Main()); }, 5000));

    // Enter on the install button installs.
    const auto focusName = [&] { return ReadAccessible(FocusOf(run.Main())).value_or(TAccessible{}).name; };
    for (int i = 0; i < 9 && focusName() != L"Install"; ++i) TabOn(run.Main());
    ASSERT_EQ(focusName(), L"Install");
    PressKey(run.Main(), VK_RETURN);
    const auto pressEnter = [](const TBox& box) {
        ::Sleep(200);
        PressKey(box.window, VK_RETURN);
        return WaitFor([&] { return !::IsWindow(box.window) || !::IsWindowVisible(box.window); }, 10000);
    };
    auto box = run.Box();  // the question; Yes is its default
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text.rfind(L"Please connect the PC interface cable to the printer", 0), 0u) << win::toUtf8(box->text);
    ASSERT_TRUE(pressEnter(*box));
    box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, Installed(L"Orvandel PT-200", L"LPT1:"));
    ASSERT_TRUE(pressEnter(*box));
    ASSERT_TRUE(run.Idle());
    EXPECT_TRUE(PrinterExists(L"Orvandel PT-200"));
    // Esc closes the window and the program ends. The window may still be ending the install when the
    // success box has gone (Esc is refused while an install runs): pressed again, as a user would.
    DWORD code = STILL_ACTIVE;
    for (int i = 0; i < 5 && code == STILL_ACTIVE; ++i) {
        PressKey(run.Main(), VK_ESCAPE);
        code = run.Process().WaitExit(3000);
    }
    EXPECT_EQ(code, 0u);
}

// The install button's pictures in the system's language, and screenshots
// of the window in each language kept in the build tree (setup/shots).
TEST_F(SkinnedWindow, PicturesFollowTheSystemLanguage) {
    const std::wstring shots = testenv::WinePath(ORV_SHOTS_DIR) + L"\\";
    const std::wstring lang = SystemLanguageSuffix();
    TSkinnedRun run(lang);
    ASSERT_TRUE(run.Ready());
    run.MouseAway();
    ::Sleep(200);
    EXPECT_TRUE(testenv::SaveScreenshot(run.Main(), shots + L"skinned_" + lang + L".bmp"));
    // A row through the text of the install button (Image1) and of its
    // decoration (Image10), as the screen shows it and as the file has it;
    // the ends, blended with the background, are left out.
    struct TRow {
        int tag, left, top, y, width;
    };
    const TRow rows[] = {{1, 545, 139, 30, 226}, {10, 545, 198, 16, 223}};
    const auto compare = [&](int kind) {
        for (const TRow& r : rows) {
            SCOPED_TRACE("Button" + std::to_string(r.tag * 10 + kind));
            std::vector<COLORREF> file = PictureRow(
                run.Package() + L"\\Resource\\Button" + std::to_wstring(r.tag * 10 + kind) + L"." + lang + L".png", r.y);
            ASSERT_GE(file.size(), static_cast<size_t>(r.width));
            file = std::vector<COLORREF>(file.begin() + 6, file.begin() + r.width - 6);
            std::vector<COLORREF> screen;
            for (int x = 6; x < r.width - 6; ++x) screen.push_back(run.Pixel({r.left + x, r.top + r.y}));
            EXPECT_EQ(screen, file);
        }
    };
    compare(1);
    ASSERT_TRUE(run.HoverShows(kInstall, kInstall, kButtonHover));
    ::Sleep(200);
    compare(2);
    EXPECT_TRUE(testenv::SaveScreenshot(run.Main(), shots + L"skinned_hover_" + lang + L".bmp"));
}

// An error inside the install thread (here: the device-install library has
// gone from the workspace): the box in front of the progress window says
// why, and the progress window closes.
TEST_F(SkinnedWindow, AnErrorInsideTheInstallThreadIsShownAndTheWindowCloses) {
    TSkinnedRun run;
    ASSERT_TRUE(run.Ready());
    const std::wstring workspace = run.Workspace();
    ASSERT_FALSE(workspace.empty());
    for (const wchar_t* dll : {L"\\devsetup.dll", L"\\devsetup64.dll"}) ::DeleteFileW((workspace + dll).c_str());
    HWND progress = run.StartInstall();
    ASSERT_NE(progress, nullptr);
    const auto box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, L"Error");
    EXPECT_EQ(box->text.rfind(L"DllNotFound :\r\n", 0), 0u) << box->text;
    EXPECT_EQ(::GetWindow(box->window, GW_OWNER), progress);
    TSkinnedRun::Press(*box, IDOK);
    ASSERT_TRUE(run.Idle());
    EXPECT_FALSE(PrinterExists(L"Orvandel PT-200"));
}

}  // namespace
