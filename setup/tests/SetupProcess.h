// Runs the built installer in a package folder of its own and finds its
// windows, so tests can see what a user would see.
#pragma once
#include <windows.h>
#include <tlhelp32.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testing/MessageBoxWatch.h"
#include "testing/NamedTestLock.h"
#include "testing/ProcessTree.h"
#include "testing/TempFiles.h"
#include "testing/Waits.h"
#include "testing/WindowFinder.h"
#include "testing/WineTestEnv.h"
#include "win/Files.h"

namespace setuptest {

using testenv::TempFolder;
using testenv::WaitFor;

inline void WriteText(const std::wstring& path, const std::string& bytes) {
    win::WriteWholeFile(path, bytes.data(), bytes.size());
}

// UTF-16 LE with a byte-order mark.
inline void WriteUtf16(const std::wstring& path, const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    win::WriteWholeFile(path, bytes.data(), bytes.size());
}

inline std::wstring SampleDir() { return testenv::WinePath(ORV_SAMPLE_DIR); }
inline std::wstring SetupExe() { return testenv::WinePath(ORV_SETUP_EXE); }

// The sample package with setup.exe beside it, and the stand-in USB printer
// library in place of the real one: it reports the printers listed in the
// file that ORV_DERER_LIST names (none without it).
inline void MakePackage(const std::wstring& dir, bool withResource = true) {
    win::CopyTree(SampleDir(), dir);
    if (!withResource) win::DeleteTree(dir + L"\\Resource");
    ::CopyFileW(SetupExe().c_str(), (dir + L"\\setup.exe").c_str(), FALSE);
    ::CopyFileW((testenv::WinePath(ORV_DERER_FIXTURE_DIR) + L"\\DER_ER.DLL").c_str(), (dir + L"\\DER_ER.DLL").c_str(), FALSE);
}

// Where an installer whose temporary folder is `temp` puts its workspaces.
inline std::wstring WorkspaceRoot(const std::wstring& temp) {
    wchar_t longPath[MAX_PATH * 2];
    const DWORD n = ::GetLongPathNameW(temp.c_str(), longPath, MAX_PATH * 2);
    return (n > 0 && n < MAX_PATH * 2 ? std::wstring(longPath, n) : temp) + L"\\Orvandel\\Drovane";
}

// The names in a folder (not "." or ".."), folders only or every entry.
inline std::set<std::wstring> ListFolder(const std::wstring& dir, bool foldersOnly = false) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring_view name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!foldersOnly || (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(fd.cFileName);
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    return names;
}

inline std::set<std::wstring> ListFolders(const std::wstring& dir) { return ListFolder(dir, true); }

// The file name of the process that started the process `id` ("explorer.exe"),
// from the system's list of processes; empty when either is not found.
inline std::wstring ParentProcessName(DWORD id) {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    DWORD parent = 0;
    std::wstring name;
    PROCESSENTRY32W entry{};
    for (int pass = 0; pass < 2; ++pass) {
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
            if (pass == 0 && entry.th32ProcessID == id) parent = entry.th32ParentProcessID;
            if (pass == 1 && parent && entry.th32ProcessID == parent) name = entry.szExeFile;
        }
    }
    ::CloseHandle(snapshot);
    return name;
}

using testenv::WindowClass;
using testenv::WindowText;

// A box of the process that is showing: its window, caption and text.
using TBox = testenv::SeenBox;

// A visible top-level window of the process `pid` (0: any) by class and,
// when given, a part of its title; waits up to `ms`, null when none came.
inline HWND WaitForVisible(DWORD pid, const wchar_t* cls, const wchar_t* title, DWORD ms) {
    return testenv::WaitForTopWindow({pid, cls, title ? title : L""}, ms);
}

// The next message box of the process, as it reads.
inline std::optional<TBox> WaitForBox(DWORD pid, DWORD ms) {
    HWND h = WaitForVisible(pid, L"#32770", nullptr, ms);
    if (!h) return std::nullopt;
    // The text control is filled when the box shows; wait for it a moment.
    TBox box;
    WaitFor([&] { return !(box = testenv::ReadBox(h)).text.empty(); }, 2000);
    return box;
}

// Presses a button of the box (IDOK, IDYES, IDNO, IDCANCEL) and waits until it has gone.
inline void PressBoxButton(const TBox& box, int button) {
    ::PostMessageW(box.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(box.window, button)));
    WaitFor([&] { return !::IsWindow(box.window) || !::IsWindowVisible(box.window); }, 10000);
}

// The installer's windows of two tests on one display take the focus from
// each other, and a main window that gets it back runs its activation steps
// (the maker's splash, the fade) again. Tests that run the installer take
// turns, also across the 64-bit and the 32-bit prefix, which share the
// display: a lock on a file in the build tree's Wine folder, which Wine
// keeps as a lock of the host's. Nested turns of one test program count once.
class DesktopTurn {
public:
    DesktopTurn() {
        if (s_depth++ > 0) return;
        char prefix[1024];
        const DWORD n = ::GetEnvironmentVariableA("ORV_WINE_PREFIX", prefix, sizeof prefix);
        if (n == 0 || n >= sizeof prefix) return;  // run by hand: nothing to share the display with
        const std::wstring file = testenv::WinePath(std::string(prefix, n)) + L"\\..\\desktop.lock";
        s_file = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, 0, nullptr);
        if (s_file == INVALID_HANDLE_VALUE) return;
        // Polled: a lock held by a program of the other prefix's server is not waited on by this one.
        for (int i = 0; i < 12000; ++i) {  // ten minutes at most
            OVERLAPPED at = {};
            if (::LockFileEx(s_file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return;
            ::Sleep(50);
        }
    }
    ~DesktopTurn() {
        if (--s_depth > 0 || s_file == INVALID_HANDLE_VALUE) return;
        ::CloseHandle(s_file);  // also lets the lock go
        s_file = INVALID_HANDLE_VALUE;
    }
    DesktopTurn(const DesktopTurn&) = delete;
    DesktopTurn& operator=(const DesktopTurn&) = delete;

private:
    static inline int s_depth = 0;
    static inline HANDLE s_file = INVALID_HANDLE_VALUE;
};

// Two installs in one prefix never run at once: the installer refuses the
// second ("another install is running", 1618). A test that runs the
// installer, or holds the installer's lock itself, takes this turn first.
// It is the prefix's own, and taken before the desktop's turn.
struct InstallTurn : testenv::NamedTestLock {
    InstallTurn() : NamedTestLock(L"Local\\OrvandelInstallTurn") {}
};

// A running installer. With `tempDir` it gets that folder as its temporary
// folder (TMP and TEMP), so tests running side by side never see each
// other's workspaces; `environment` adds or replaces variables ("NAME=value").
class SetupRun {
public:
    SetupRun(const std::wstring& exe, const std::wstring& args, const std::wstring& workingDir,
             const std::wstring& tempDir = L"", std::vector<std::wstring> environment = {}) {
        LeaveWindowsUnmanaged();
        std::wstring cmd = L"\"" + exe + L"\" " + args;
        STARTUPINFOW si = {sizeof(si)};
        if (!tempDir.empty()) {
            environment.push_back(L"TMP=" + tempDir);
            environment.push_back(L"TEMP=" + tempDir);
        }
        std::wstring env = environment.empty() ? std::wstring() : Environment(environment);
        m_started = m_tree.Start(exe, cmd, false, CREATE_UNICODE_ENVIRONMENT, env.empty() ? nullptr : env.data(), workingDir,
                                 si, m_pi);
    }
    ~SetupRun() {
        if (!m_started) return;
        if (::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(m_pi.hProcess, 99);
        ::WaitForSingleObject(m_pi.hProcess, 5000);
        ::CloseHandle(m_pi.hThread);
        ::CloseHandle(m_pi.hProcess);
    }
    bool Started() const { return m_started; }
    DWORD ProcessId() const { return m_pi.dwProcessId; }
    HANDLE Process() const { return m_pi.hProcess; }

    // The first visible top-level window of the process whose class is
    // `className` (empty: any), waiting up to `ms`.
    HWND WaitForWindow(const std::wstring& className, DWORD ms = 20000) const {
        return testenv::WaitForTopWindow({m_pi.dwProcessId, className}, ms, m_pi.hProcess);
    }

    // Exit code after waiting up to `ms`; STILL_ACTIVE when it did not end.
    DWORD WaitExit(DWORD ms = 20000) const {
        ::WaitForSingleObject(m_pi.hProcess, ms);
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeProcess(m_pi.hProcess, &code);
        return code;
    }

private:
    // Under Xvfb no window manager runs, yet Wine waits up to two seconds for
    // one whenever a managed window is destroyed (every box, every splash).
    // The installer's windows are left unmanaged in the test prefix; Wine
    // reads the setting when the program starts.
    static void LeaveWindowsUnmanaged() {
        static const bool done = testenv::LeaveWindowsOfUnmanaged(L"setup.exe");
        (void)done;
    }

    // This process's environment with the given variables added or replaced.
    static std::wstring Environment(const std::vector<std::wstring>& changes) {
        auto replaced = [&](const wchar_t* entry) {
            for (const auto& c : changes) {
                const size_t n = c.find(L'=') + 1;
                if (_wcsnicmp(entry, c.c_str(), n) == 0) return true;
            }
            return false;
        };
        std::wstring block;
        wchar_t* env = ::GetEnvironmentStringsW();
        for (const wchar_t* p = env; p && *p; p += wcslen(p) + 1)
            if (!replaced(p)) block += std::wstring(p) + L'\0';
        if (env) ::FreeEnvironmentStringsW(env);
        for (const auto& c : changes) block += c + L'\0';
        return block + L'\0';
    }


    // Taken before the program starts, given back after it has ended.
    InstallTurn m_installTurn;
    DesktopTurn m_turn;
    testenv::TProcessTree m_tree;  // what the program started ends with it
    PROCESS_INFORMATION m_pi = {};
    bool m_started = false;
};

// The splash of the maker's own brand, hurried as a user can: a double-click
// on its first picture. True once the splash (if it came within `appearMs`)
// has gone and the main window takes input again.
inline bool HurrySplash(const SetupRun& run, HWND main, DWORD appearMs = 10000) {
    if (HWND splash = run.WaitForWindow(L"OrvandelSetupLayered", appearMs)) {
        const LPARAM at = MAKELPARAM(1 + 16 + 50, 125 + 10 + 36);  // the middle of the first picture
        ::PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageW(splash, WM_LBUTTONUP, 0, at);
        ::PostMessageW(splash, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        ::PostMessageW(splash, WM_LBUTTONUP, 0, at);
    }
    return WaitFor([&] { return ::IsWindowEnabled(main) && !run.WaitForWindow(L"OrvandelSetupLayered", 0); });
}

}  // namespace setuptest
