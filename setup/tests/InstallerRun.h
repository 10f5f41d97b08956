// The installer run as a person runs it: on a copy of the sample package,
// its main window driven from outside (the window tests and the install
// benchmark).
#pragma once
#include <commctrl.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "RemoteControls.h"
#include "SetupProcess.h"
#include "win/Files.h"
#include "win/Process.h"

namespace setuptest {

constexpr wchar_t kFormClass[] = L"OrvandelSetupForm";
// The main window's controls (forms/ControlIds.h) a run drives.
constexpr int kListId = 1002, kStartId = 1008, kExitId = 1009;

// The sample's entries, in their order.
enum TEntry { PT200, TH80, PT200N, TH58, PT300 };

#ifdef ORV_SETUP_STANDIN_EXE
inline constexpr const char* kInstallerExe = ORV_SETUP_STANDIN_EXE;  // the build carrying the stand-in libraries
#else
inline constexpr const char* kInstallerExe = ORV_SETUP_EXE;
#endif

// The installer (in the tests by default the build carrying the stand-in
// libraries) on a copy of the sample package.
class TInstallerRun {
public:
    // `prepare` may change the package copy before the installer starts.
    explicit TInstallerRun(const std::wstring& args = L"EN", const char* exe = kInstallerExe,
                           const std::function<void(const std::wstring&)>& prepare = nullptr) {
        win::CopyTree(SampleDir(), m_pkg.Path());
        if (prepare) prepare(m_pkg.Path());
        ::CopyFileW(testenv::WinePath(exe).c_str(), (m_pkg.Path() + L"\\setup.exe").c_str(), FALSE);
        // The USB printer library of the tests, beside the installer as the real one is shipped.
        ::CopyFileW((win::ProgramFolder() + L"DER_ER.DLL").c_str(), (m_pkg.Path() + L"\\DER_ER.DLL").c_str(), FALSE);
        m_run = std::make_unique<SetupRun>(m_pkg.Path() + L"\\setup.exe", args, m_pkg.Path(), m_temp.Path());
    }
    ~TInstallerRun() {
        if (m_main && ::IsWindow(m_main)) ::PostMessageW(m_main, WM_CLOSE, 0, 0);
        m_run->WaitExit(5000);
    }
    TInstallerRun(const TInstallerRun&) = delete;
    TInstallerRun& operator=(const TInstallerRun&) = delete;

    const std::wstring& Package() const { return m_pkg.Path(); }
    // The step log the installer writes beside its workspaces.
    std::wstring InstallLog() const { return WorkspaceRoot(m_temp.Path()) + L"\\install.log"; }
    DWORD Pid() const { return m_run->ProcessId(); }
    DWORD ExitCode(DWORD ms = 20000) const { return m_run->WaitExit(ms); }
    HWND Main() const { return m_main; }
    HWND Item(int id) const { return ::GetDlgItem(m_main, id); }
    // Through WM_GETTEXT: an edit control of another process keeps its text to itself otherwise.
    std::wstring Text(int id) const {
        wchar_t text[1024] = {};
        ::SendMessageW(Item(id), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // The main window once its first activation is over: the splash of the
    // maker's brand is hurried by a double-click on its first picture.
    bool Ready() {
        m_main = m_run->WaitForWindow(kFormClass);
        return m_main && HurrySplash(*m_run, m_main) &&
               WaitFor([&] { return ::SendMessageW(Item(kListId), LVM_GETITEMCOUNT, 0, 0) > 0; });
    }

    HWND Window(const wchar_t* cls, const wchar_t* title = nullptr, DWORD ms = 20000) const {
        return WaitForVisible(Pid(), cls, title, ms);
    }
    // The next message box of the installer, as it reads.
    std::optional<TBox> Box(DWORD ms = 30000) const { return WaitForBox(Pid(), ms); }
    static void Press(const TBox& box, int button) { PressBoxButton(box, button); }

    // Selects an entry with the keyboard, as a user can: Home, then Right.
    void Select(int entry) {
        HWND list = Item(kListId);
        ::PostMessageW(list, WM_KEYDOWN, VK_HOME, 0);
        ::PostMessageW(list, WM_KEYUP, VK_HOME, 0);
        for (int i = 0; i < entry; ++i) {
            ::PostMessageW(list, WM_KEYDOWN, VK_RIGHT, 0);
            ::PostMessageW(list, WM_KEYUP, VK_RIGHT, 0);
        }
        WaitFor([&] { return ::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == entry; },
                5000);
    }
    void ClickInstall() { ::PostMessageW(Item(kStartId), BM_CLICK, 0, 0); }
    // The control that has the keyboard focus in the installer, and a key pressed there.
    int FocusedId() const { return ::GetDlgCtrlID(FocusOf(m_main)); }
    void Key(UINT vk) const { PressKey(m_main, vk); }
    void Tab() const { TabOn(m_main); }
    bool TabTo(int id) const {
        for (int i = 0; i < 8 && FocusedId() != id; ++i) Tab();
        return FocusedId() == id;
    }
    // Selects the entry, clicks Install and waits for the box that comes first.
    std::optional<TBox> Install(int entry, DWORD ms = 30000) {
        Select(entry);
        ClickInstall();
        return Box(ms);
    }
    // The install has ended: the window takes input again.
    bool Idle(DWORD ms = 30000) {
        return WaitFor([&] { return IdleNow(); }, ms);
    }
    bool IdleNow() const { return ::IsWindowEnabled(Item(kExitId)) && ::IsWindowVisible(m_main); }

private:
    TempFolder m_pkg, m_temp;
    std::unique_ptr<SetupRun> m_run;
    HWND m_main = nullptr;
};

}  // namespace setuptest
