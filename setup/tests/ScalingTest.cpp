// The installer's windows at 100 %, 150 % and 200 % scaling (96, 144 and 192
// DPI), in each language: every control inside its window, no two overlapping,
// every caption whole in its control, measured by the stand-in installer in
// its own fonts; and screenshots at each scale for a person to look at.
//
// Wine takes a program's DPI from the prefix's LogPixels value when the
// program starts, so these tests change that value for the whole prefix
// while each installer starts. They run only where ORV_SCALING_TESTS is set:
// in a test of their own that CTest runs with no other test beside it.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PictureRows.h"
#include "RemoteControls.h"
#include "SampleInstallTest.h"
#include "SetupProcess.h"
#include "SpoolerTestEnv.h"
#include "testing/Screenshot.h"
#include "testing/TempFiles.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Text.h"

namespace {

using namespace setuptest;

constexpr wchar_t kFormClass[] = L"OrvandelSetupForm";
constexpr wchar_t kLayeredClass[] = L"OrvandelSetupLayered";
constexpr int kManagerButtonId = 1007;  // the classic window's "Printer Port Setting" (forms/ControlIds.h)
constexpr int kAddPortButtonId = 1105;  // the manager's "Add Net Port"
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// The prefix's DPI while an installer starts; 96 again when it goes.
class TPrefixDpi {
public:
    explicit TPrefixDpi(DWORD dpi) { Set(dpi); }
    ~TPrefixDpi() { Set(96); }
    TPrefixDpi(const TPrefixDpi&) = delete;
    TPrefixDpi& operator=(const TPrefixDpi&) = delete;

    static void Set(DWORD dpi) {
        HKEY key = nullptr;
        ASSERT_EQ(
            ::RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        ::RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
        ::RegCloseKey(key);
    }
};

struct TControl {
    int id = 0;
    std::wstring cls;
    DWORD style = 0;
    bool visible = false;
    RECT place{};  // in the window's client area
    SIZE client{};
    SIZE line{};  // the text on one line, in the control's font
    int wrappedHeight = 0;
    std::wstring text;
};

struct TLayout {
    int dpi = 0;
    SIZE client{};
    std::vector<TControl> controls;
};

std::vector<std::wstring> Fields(const std::wstring& line) {
    std::vector<std::wstring> fields;
    std::wstringstream in(line);
    for (std::wstring f; std::getline(in, f, L'\t');) fields.push_back(f);
    return fields;
}

// Asks the window for its layout (the stand-in writes it) and reads it.
std::optional<TLayout> ReadLayout(HWND window, const std::wstring& file) {
    ::DeleteFileW(file.c_str());
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(window, ::RegisterWindowMessageW(L"OrvandelStandinLayoutReport"), 0, 0, SMTO_ABORTIFHUNG,
                          10000, &answer);
    std::string bytes;
    if (!win::ReadWholeFile(file, bytes)) return std::nullopt;
    TLayout layout;
    std::wstringstream in(win::fromUtf8(bytes));
    for (std::wstring line; std::getline(in, line);) {
        const auto f = Fields(line);
        if (f.size() >= 4 && f[0] == L"window") {
            layout.dpi = std::stoi(f[1]);
            layout.client = {std::stol(f[2]), std::stol(f[3])};
        } else if (f.size() >= 14 && f[0] == L"control") {
            TControl c;
            c.id = std::stoi(f[1]);
            c.cls = f[2];
            c.style = std::stoul(f[3], nullptr, 16);
            c.visible = f[4] == L"1";
            c.place = {std::stol(f[5]), std::stol(f[6]), std::stol(f[7]), std::stol(f[8])};
            c.client = {std::stol(f[9]), std::stol(f[10])};
            c.line = {std::stol(f[11]), std::stol(f[12])};
            c.wrappedHeight = std::stoi(f[13]);
            c.text = f.size() > 14 ? f[14] : L"";
            layout.controls.push_back(c);
        }
    }
    return layout;
}

bool IsClass(const TControl& c, const wchar_t* cls) { return ::lstrcmpiW(c.cls.c_str(), cls) == 0; }

// Containers: a group box and a frame hold other controls; they do not overlap them.
bool Contains(const TControl& c) {
    return (IsClass(c, L"Button") && (c.style & BS_TYPEMASK) == BS_GROUPBOX) ||
           (IsClass(c, L"Static") && (c.style & SS_TYPEMASK) == SS_ETCHEDFRAME);
}

std::string Describe(const TControl& c) {
    std::ostringstream s;
    s << c.id << " " << win::toUtf8(c.cls) << " \"" << win::toUtf8(c.text) << "\" (" << c.place.left << ","
      << c.place.top << ")-(" << c.place.right << "," << c.place.bottom << ")";
    return s.str();
}

// What must hold for a window at any scale.
void ExpectWhole(const TLayout& layout, int dpi) {
    const auto scale = [&](int designed) { return MulDiv(designed, dpi, 96); };
    std::vector<const TControl*> shown;
    for (const TControl& c : layout.controls)
        if (c.visible && c.place.right > c.place.left && c.place.bottom > c.place.top) shown.push_back(&c);
    for (const TControl* c : shown) {
        SCOPED_TRACE(Describe(*c));
        EXPECT_TRUE(c->place.left >= 0 && c->place.top >= 0 && c->place.right <= layout.client.cx &&
                    c->place.bottom <= layout.client.cy)
            << "outside the window's " << layout.client.cx << " x " << layout.client.cy;
        if (c->text.empty()) continue;
        if (IsClass(*c, L"Button")) {
            switch (c->style & BS_TYPEMASK) {
            case BS_GROUPBOX: EXPECT_LE(c->line.cx + scale(16), c->client.cx) << "the caption is cut"; break;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                // The box, its gap and the text; the text's height within the control.
                EXPECT_LE(scale(13) + scale(4) + c->line.cx, c->client.cx) << "the caption is cut";
                EXPECT_LE(c->line.cy, c->client.cy) << "the caption is cut";
                break;
            case BS_OWNERDRAW: break;  // drawn by the window: its picture
            default:
                EXPECT_LE(c->line.cx + scale(6), c->client.cx) << "the caption is cut";
                EXPECT_LE(c->line.cy + scale(4), c->client.cy) << "the caption is cut";
                break;
            }
        } else if (IsClass(*c, L"Static")) {
            const DWORD type = c->style & SS_TYPEMASK;
            if (type == SS_OWNERDRAW || type == SS_ETCHEDFRAME) continue;
            EXPECT_LE(c->wrappedHeight, c->client.cy) << "the text needs " << c->wrappedHeight << " pixels of height";
            if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE)
                EXPECT_LE(c->line.cx, c->client.cx) << "the text is cut";
        } else if (IsClass(*c, L"Edit")) {
            EXPECT_LE(c->line.cy, c->client.cy) << "the text is taller than its box";
        }
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (Contains(*shown[i]) || Contains(*shown[j])) continue;
            RECT both;
            EXPECT_FALSE(::IntersectRect(&both, &shown[i]->place, &shown[j]->place))
                << Describe(*shown[i]) << " overlaps " << Describe(*shown[j]);
        }
}

bool ScalingTestsRun() {
    wchar_t value[8] = {};
    return ::GetEnvironmentVariableW(L"ORV_SCALING_TESTS", value, 8) > 0;
}

// An installer of the sample package may install its printers (the searching window comes during an install).
class Scaling : public enginetest::SampleInstallTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        if (!ScalingTestsRun())
            GTEST_SKIP() << "changes the prefix's DPI: runs alone, in the test that sets ORV_SCALING_TESTS";
        SampleInstallTest::SetUp();
    }

    // The stand-in installer on a copy of a sample package, started at the test's DPI.
    std::unique_ptr<SetupRun> Start(const std::wstring& sample, const std::wstring& language,
                                    const std::wstring& folder, int dpi) {
        win::CopyTree(sample, folder);
        ::CopyFileW(testenv::WinePath(ORV_SETUP_STANDIN_EXE).c_str(), (folder + L"\\setup.exe").c_str(), FALSE);
        ::CopyFileW((win::ProgramFolder() + L"DER_ER.DLL").c_str(), (folder + L"\\DER_ER.DLL").c_str(), FALSE);
        const TPrefixDpi prefixDpi(static_cast<DWORD>(dpi));
        auto run = std::make_unique<SetupRun>(folder + L"\\setup.exe", language, folder, m_temp.Path(),
                                              std::vector<std::wstring>{L"ORV_STANDIN_LAYOUT_REPORT=" + m_report});
        // The program has read the DPI once its first window is there.
        run->WaitForWindow({}, 20000);
        return run;
    }
    // Checks the window's layout at the test's DPI and keeps its picture as
    // scaled_<name>_<dpi>.bmp; the layout.
    TLayout Check(HWND window, const std::wstring& name) {
        SCOPED_TRACE(win::toUtf8(name));
        EXPECT_NE(window, nullptr);
        ::Sleep(400);  // painted
        const auto layout = ReadLayout(window, m_report);
        EXPECT_TRUE(layout) << "no layout report";
        if (!layout) return {};
        ExpectWhole(*layout, GetParam());
        EXPECT_TRUE(testenv::SaveScreenshot(window, testenv::WinePath(ORV_SHOTS_DIR) + L"\\scaled_" + name + L"_" +
                                                        std::to_wstring(GetParam()) + L".bmp"));
        return *layout;
    }
    // Answers the run's next message box with the button; whether one came.
    static bool Answer(const SetupRun& run, int button) {
        const auto box = WaitForBox(run.ProcessId(), 30000);
        if (box) PressBoxButton(*box, button);
        return box.has_value();
    }
    // Closes the main window and waits for the program to end.
    static void Close(const SetupRun& run, HWND main) {
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        run.WaitExit(10000);
    }
    // Confirms an install's outcome box and closes the main window once it takes input again.
    static void CloseAfterInstall(const SetupRun& run, HWND main) {
        EXPECT_TRUE(Answer(run, IDOK)) << "no outcome box";
        WaitFor([&] { return ::IsWindowEnabled(main) != FALSE; });
        Close(run, main);
    }
    // A window of the run shown after those it had: null when none comes.
    static HWND NewWindow(const SetupRun& run, std::initializer_list<HWND> had) {
        HWND found = nullptr;
        WaitFor([&] {
            for (HWND w : testenv::FindTopWindows({run.ProcessId(), kFormClass}))
                if (std::find(had.begin(), had.end(), w) == had.end() && ::IsWindowVisible(w)) found = w;
            return found != nullptr;
        });
        return found;
    }
    // The classic window of a run once the splash has gone; the splash's
    // picture is kept as scaled_splash_<name>_<dpi>.bmp.
    HWND ClassicWindow(const SetupRun& run, const std::wstring& name = L"") {
        // The maker's splash first: a key hurries it.
        if (HWND splash = run.WaitForWindow(kLayeredClass, 10000)) {
            if (!name.empty()) {
                ::Sleep(1500);  // its pictures come one by one
                EXPECT_TRUE(testenv::SaveScreenshot(splash, testenv::WinePath(ORV_SHOTS_DIR) + L"\\scaled_splash_" +
                                                                name + L"_" + std::to_wstring(GetParam()) + L".bmp"));
            }
            PressKey(splash, VK_RETURN);
        }
        HWND main = nullptr;
        WaitFor([&] {
            main = run.WaitForWindow(kFormClass, 0);
            return main && ::IsWindowEnabled(main) && !run.WaitForWindow(kLayeredClass, 0);
        });
        return main;
    }

    TempFolder m_temp;
    std::wstring m_report = m_temp.Path() + L"\\layout.txt";
};

// The classic window, the manager it opens and the manager's add-port dialog, in each language.
TEST_P(Scaling, TheClassicWindowTheManagerAndTheAddPortDialog) {
    for (const wchar_t* language : {L"EN", L"SC", L"TC"}) {
        SCOPED_TRACE(win::toUtf8(language));
        TempFolder package;
        const auto run = Start(SampleDir(), language, package.Path(), GetParam());
        HWND main = ClassicWindow(*run, language);
        ASSERT_NE(main, nullptr);
        Check(main, std::wstring(L"main_") + language);

        ::PostMessageW(::GetDlgItem(main, kManagerButtonId), BM_CLICK, 0, 0);
        HWND manager = NewWindow(*run, {main});
        ASSERT_NE(manager, nullptr);
        Check(manager, std::wstring(L"manager_") + language);

        ::PostMessageW(::GetDlgItem(manager, kAddPortButtonId), BM_CLICK, 0, 0);
        HWND dialog = NewWindow(*run, {main, manager});
        ASSERT_NE(dialog, nullptr);
        Check(dialog, std::wstring(L"add_port_") + language);
        PressKey(dialog, VK_ESCAPE);
        WaitFor([&] { return !::IsWindowVisible(dialog); }, 5000);
        PressKey(manager, VK_ESCAPE);
        WaitFor([&] { return !::IsWindowVisible(manager); }, 5000);
        Close(*run, main);
    }
}

// The searching window, which an install of an entry that looks for its
// printer first shows, in each language; cancelled, the install goes on.
TEST_P(Scaling, TheSearchingWindow) {
    constexpr int kListId = 1002, kStartId = 1008, kSearchCancelId = 1405, kPT200N = 2;  // its third entry
    RegisterStaged(L"Orvandel PT-200N", L"OPT200N.inf");
    for (const wchar_t* language : {L"EN", L"SC", L"TC"}) {
        SCOPED_TRACE(win::toUtf8(language));
        TempFolder package;
        const auto run = Start(SampleDir(), language, package.Path(), GetParam());
        HWND main = ClassicWindow(*run);
        ASSERT_NE(main, nullptr);
        HWND list = ::GetDlgItem(main, kListId);
        for (const UINT key : {VK_HOME, VK_RIGHT, VK_RIGHT}) {  // the third entry, as a user would choose it
            ::PostMessageW(list, WM_KEYDOWN, key, 0);
            ::PostMessageW(list, WM_KEYUP, key, 0xC0000001);
        }
        ASSERT_TRUE(WaitFor([&] { return ListView_GetNextItem(list, -1, LVNI_SELECTED) == kPT200N; }, 5000));
        ::PostMessageW(::GetDlgItem(main, kStartId), BM_CLICK, 0, 0);
        ASSERT_TRUE(Answer(*run, IDYES));  // is the printer connected and on?
        HWND searching = NewWindow(*run, {main});
        ASSERT_NE(searching, nullptr);
        Check(searching, std::wstring(L"searching_") + language);
        ::PostMessageW(::GetDlgItem(searching, kSearchCancelId), BM_CLICK, 0, 0);
        CloseAfterInstall(*run, main);
        spoolertest::DeleteQueue(L"Orvandel PT-200N");  // the next language installs it again
    }
}

// The skinned window and its progress window: its pictures and buttons at the scale, each picture
// the one drawn for that scale, shown pixel for pixel (not stretched), so
// that the see-through colour stays exact at the rounded edges.
TEST_P(Scaling, TheSkinnedWindow) {
    TempFolder package;
    const auto run = Start(testenv::WinePath(ORV_SKINNED_SAMPLE_DIR), L"EN", package.Path(), GetParam());
    HWND main = run->WaitForWindow(kLayeredClass);
    // The pointer away from the buttons (a button under it shows its hover picture).
    for (const LONG at : {1, 0}) {
        INPUT move = {};
        move.type = INPUT_MOUSE;
        move.mi.dx = move.mi.dy = at;
        move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        ::SendInput(1, &move, sizeof move);
    }
    Check(main, L"skinned_EN");
    const std::wstring suffix = GetParam() == 144 ? L"@1.5x" : GetParam() == 192 ? L"@2x" : L"";
    const auto scale = [&](int designed) { return MulDiv(designed, GetParam(), 96); };
    struct TRow {
        const wchar_t* picture;
        int left, top, row;  // designed pixels: where the picture stands, the row compared
        int ends;            // designed pixels left out at each end: a button's edge is blended with what is under it
    };
    // A row through the rounded top-left corner of the panel, one through the install button's text.
    for (const TRow& r : {TRow{L"MainBack.EN", 0, 0, 12, 0}, TRow{L"Button11.EN", 545, 139, 30, 6}}) {
        SCOPED_TRACE(win::toUtf8(r.picture));
        const std::vector<COLORREF> file = PictureRow(package.Path() + L"\\Resource\\" + r.picture + suffix + L".png",
                                                      static_cast<UINT>(scale(r.row)));
        ASSERT_FALSE(file.empty()) << "no picture drawn at this scale";
        int compared = 0, differing = 0;
        for (size_t x = static_cast<size_t>(scale(r.ends)); x + scale(r.ends) < file.size(); ++x) {
            if (file[x] == RGB(178, 28, 118)) continue;  // see-through: the screen shows what is behind
            POINT at = {scale(r.left) + static_cast<int>(x), scale(r.top) + scale(r.row)};
            ::ClientToScreen(main, &at);
            ++compared;
            if (ScreenPixel(at) != file[x]) ++differing;
        }
        EXPECT_GT(compared, 0);
        EXPECT_EQ(differing, 0) << "of " << compared << " pixels";
    }

    // Its progress window, during an install (Enter is the install button).
    RegisterStaged(L"Orvandel PT-200", L"OPT200.inf");
    PressKey(main, VK_RETURN);
    ASSERT_TRUE(Answer(*run, IDYES));  // is the printer connected and on?
    HWND progress = testenv::WaitForTopWindow({run->ProcessId(), L"OrvandelSetupBorderless"}, 20000);
    Check(progress, L"skinned_progress_EN");
    CloseAfterInstall(*run, main);
}

// Moved to a screen of another scale (Windows tells the window so), a window
// lays itself out as one started there: the same places within a pixel or
// two of rounding, every caption whole.
TEST_P(Scaling, AWindowMovedToAnotherScaleLaysItselfOutAgain) {
    if (GetParam() == 96) GTEST_SKIP() << "the scale it starts at";
    struct Window {
        std::wstring name;
        std::wstring sample;
        bool classic;
    };
    for (const Window& w :
         {Window{L"main", SampleDir(), true}, Window{L"skinned", testenv::WinePath(ORV_SKINNED_SAMPLE_DIR), false}}) {
        SCOPED_TRACE(win::toUtf8(w.name));
        const auto open = [&](const SetupRun& run) {
            return w.classic ? ClassicWindow(run) : run.WaitForWindow(kLayeredClass);
        };
        TempFolder there, moved;
        const auto started = Start(w.sample, L"EN", there.Path(), GetParam());
        const TLayout reference = Check(open(*started), w.name + L"_EN");
        Close(*started, open(*started));

        const auto run = Start(w.sample, L"EN", moved.Path(), 96);
        HWND window = open(*run);
        ASSERT_NE(window, nullptr);
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(window, ::RegisterWindowMessageW(L"OrvandelStandinDpiChange"), GetParam(), 0,
                              SMTO_ABORTIFHUNG, 10000, &answer);
        const TLayout layout = Check(window, w.name + L"_moved_EN");
        EXPECT_NEAR(layout.client.cx, reference.client.cx, 1);
        EXPECT_NEAR(layout.client.cy, reference.client.cy, 1);
        ASSERT_EQ(layout.controls.size(), reference.controls.size());
        for (size_t i = 0; i < layout.controls.size(); ++i) {
            const TControl &c = layout.controls[i], &r = reference.controls[i];
            SCOPED_TRACE(Describe(c) + " against " + Describe(r));
            EXPECT_EQ(c.id, r.id);
            EXPECT_EQ(c.visible, r.visible);
            if (!c.visible) continue;
            // A status bar's height comes from the system's metrics, which Wine keeps at the scale
            // the program started at: a few pixels more leeway for its top.
            const int leeway = IsClass(c, STATUSCLASSNAMEW) ? 5 : 2;
            EXPECT_NEAR(c.place.left, r.place.left, 2);
            EXPECT_NEAR(c.place.top, r.place.top, leeway);
            EXPECT_NEAR(c.place.right, r.place.right, 2);
            EXPECT_NEAR(c.place.bottom, r.place.bottom, 2);
            EXPECT_EQ(c.line.cy, r.line.cy) << "another font size";
        }
        Close(*run, window);
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachDpi, Scaling, testing::Values(96, 144, 192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
