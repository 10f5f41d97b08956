// The per-run workspace: (root)Orvandel\Drovane\tmpXXXX with the language
// file, devsetup.dll, devsetup64.dll and bridge64.exe written into it; the
// root is the user's temporary folder, or the program-data folder when elevated.
// It is filled on a thread of its own while the configuration is read and
// the first window is made; the Resource copy follows behind that window.
#include "state/Workspace.h"

#include <windows.h>

#include <shlobj.h>

#include <atomic>
#include <future>
#include <optional>
#include <string_view>

#include "core/StartupOptions.h"
#include "state/AppState.h"
#include "state/ConfigFiles.h"
#include "system/Elevation.h"
#include "system/Packed.h"
#include "system/Restart.h"
#include "system/SpoolerCheck.h"
#include "system/StepLog.h"
#include "system/UsbPort.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Text.h"

namespace {

enum class TStored { AsIs, Packed };

// An RCDATA resource of the program, as it lies in the program's image.
std::string_view ResourceBytes(const std::wstring& name) {
    HRSRC res = ::FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10) /*RT_RCDATA*/);
    HGLOBAL loaded = res ? ::LoadResource(nullptr, res) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes) throw EStartupError(L"The program's resource " + name + L" cannot be found.");
    return {static_cast<const char*>(bytes), ::SizeofResource(nullptr, res)};
}

// Writes an RCDATA resource of the program to a file: byte for byte, or
// unpacked where the build packed it (the libraries and the helper).
void ExtractResource(const std::wstring& name, const std::wstring& file, TStored stored = TStored::AsIs) {
    const std::string_view resource = ResourceBytes(name);
    const void* bytes = resource.data();
    size_t size = resource.size();
    std::string unpacked;
    if (stored == TStored::Packed) {
        if (!UnpackLznt1(bytes, size, unpacked))
            throw EStartupError(L"The program's resource " + name + L" is damaged: the program file is not whole.");
        bytes = unpacked.data();
        size = unpacked.size();
    }
    if (!win::WriteWholeFile(file, bytes, size)) {
        const DWORD e = ::GetLastError();
        throw EStartupError(L"Cannot write " + file + L":\r\n" + win::systemErrorText(e));
    }
}

[[noreturn]] void RaiseSystemError(const std::wstring& what, DWORD error) {
    throw EStartupError(what + L":\r\n" + win::systemErrorText(error));
}

std::wstring UntrustedReason(const core::TFolderVerdict& v) {
    switch (v.trust) {
    case core::TFolderTrust::Link:
        return L"it is a link to another place";
    case core::TFolderTrust::ForeignOwner:
        return v.sid.empty() ? L"it has no owner" : L"it is owned by " + AccountName(v.sid);
    case core::TFolderTrust::NoAccessList:
        return L"it has no access list, so everyone may change it";
    case core::TFolderTrust::OthersMayWrite:
        return (v.sid.empty() ? L"an unknown account" : AccountName(v.sid)) + L" may change it";
    case core::TFolderTrust::Trusted:
        break;
    }
    return {};
}

// A folder below the protected root: created with the descriptor, or, when
// it is already there, used only when no one but Administrators and SYSTEM
// can change it (anyone else could rename it away and put another in its place).
void EnsureAdminOnlyFolder(const std::wstring& path, SECURITY_ATTRIBUTES& sa) {
    if (::CreateDirectoryW(path.c_str(), &sa)) return;
    const DWORD e = ::GetLastError();
    if (e != ERROR_ALREADY_EXISTS) RaiseSystemError(L"Cannot create the folder " + path, e);
    core::TFolderSecurity security;
    if (!ReadFolderSecurity(path, security)) RaiseSystemError(L"Cannot read who may change the folder " + path, ::GetLastError());
    const core::TFolderVerdict verdict = core::CheckAdminOnlyFolder(security);
    if (verdict.trust == core::TFolderTrust::Trusted) return;
    throw EStartupError(L"The folder " + path + L" cannot hold the installer's files safely: " + UntrustedReason(verdict) +
                        L".\r\nOnly Administrators and SYSTEM may own or change it. Delete the folder, then start "
                        L"the installer again.");
}

// Full control to Administrators and SYSTEM, read and execute to the user,
// nothing inherited from the root.
TSecurityDescriptor ProtectedFolderDescriptor() {
    const std::optional<std::wstring> sddl = core::ProtectedFolderSddl(CurrentUserSid());
    if (!sddl) throw EStartupError(L"Cannot read the user account this installer runs under.");
    TSecurityDescriptor sd = TSecurityDescriptor::FromSddl(*sddl);
    if (!sd) RaiseSystemError(L"Cannot build the protection of the installer's folders", ::GetLastError());
    return sd;
}

// A fresh name from the system's temporary-file naming, made in the folder
// that will hold the workspace: the empty tmpXXXX.tmp that reserves it is
// created there and deleted again once the folder of that stem was tried,
// so the run creates nothing in the user's temporary folder, which any
// program of the user can point elsewhere.
struct TUniqueName {
    std::wstring stem, reserved;
};

TUniqueName UniqueName(const std::wstring& folder) {
    wchar_t name[MAX_PATH + 1] = {};
    if (!::GetTempFileNameW(folder.c_str(), L"tmp", 0, name)) return {};
    std::wstring stem = name;
    stem = stem.substr(stem.find_last_of(L'\\') + 1);
    return {stem.substr(0, stem.find_last_of(L'.')), name};
}

std::wstring FullPathInWorkingDirectory(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = ::GetFullPathNameW(name, MAX_PATH * 4, buffer, nullptr);
    return n > 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : std::wstring(name);
}

}  // namespace

TWorkspaceRoot GetWorkspaceRoot() {
    if (RunningOnWine() || !IsElevated()) return {GetTempDirectory(), false};
    const std::wstring folder = GetProgramDataDirectory();
    if (folder.empty())
        throw EStartupError(L"The program-data folder of this system cannot be found, so the installer has no safe "
                            L"place for its files.");
    return {folder, true};
}

// From the system's own record of its folders, never from the environment,
// which the user sets. The shell library is loaded for this call only, so
// a start that does not need it goes without.
std::wstring GetProgramDataDirectory() {
    using SHGetFolderPathWFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
    const win::Library shell = win::LoadSystemLibrary(L"shell32.dll");
    const auto getFolder = win::GetProc<SHGetFolderPathWFn>(shell.get(), "SHGetFolderPathW");
    wchar_t path[MAX_PATH + 1] = {};
    if (!getFolder || FAILED(getFolder(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0])
        return {};
    std::wstring folder = path;
    if (folder.back() != L'\\') folder += L'\\';
    return folder;
}

// Two programs running at once never share a workspace, and a folder of
// the chosen name that is already there (planted or left over) is never
// reused: CreateDirectoryW must make it.
std::wstring CreateWorkspace(const TWorkspaceRoot& root) {
    if (root.strFolder.empty()) throw EStartupError(L"Cannot find the temporary folder.");
    std::wstring parent = root.strFolder;
    TSecurityDescriptor sd;
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, FALSE};
    if (root.bProtected) {
        sd = ProtectedFolderDescriptor();
        sa.lpSecurityDescriptor = sd.get();
        for (const wchar_t* name : {L"Orvandel", L"Drovane"}) {
            parent += name;
            EnsureAdminOnlyFolder(parent, sa);
            parent += L'\\';
        }
    } else {
        parent += L"Orvandel\\Drovane\\";
        if (!win::ForceDirectories(parent))
            RaiseSystemError(L"Cannot create the folder " + win::ExtractFileDir(parent), ::GetLastError());
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const TUniqueName name = UniqueName(parent);
        if (name.stem.empty()) break;
        const std::wstring dir = parent + name.stem;
        const bool made = ::CreateDirectoryW(dir.c_str(), root.bProtected ? &sa : nullptr);
        const DWORD e = ::GetLastError();
        ::DeleteFileW(name.reserved.c_str());
        if (made) return dir;
        if (e != ERROR_ALREADY_EXISTS) {
            ::SetLastError(e);
            break;
        }
    }
    RaiseSystemError(L"Cannot create a workspace folder in " + win::ExtractFileDir(parent), ::GetLastError());
}

std::wstring GetTempDirectory() { return win::TempDirectory(); }

int GetWindowsVersion() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);  // 276 bytes
    static_assert(sizeof(OSVERSIONINFOW) == 276);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExW(&info)) return 0;
#pragma GCC diagnostic pop
    return static_cast<int>(info.dwMajorVersion * 10 + info.dwMinorVersion);
}

bool IsWow64() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = ::GetModuleHandleW(L"kernel32");
    auto fn = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                           reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")))
                     : nullptr;
    if (!fn) return false;
    BOOL wow64 = FALSE;
    fn(::GetCurrentProcess(), &wow64);
    return wow64 != FALSE;
}

namespace {

// The workspace's files, written on a thread of their own (ResLoad) until
// AwaitWorkspace takes its outcome; then the Resource copy, on another.
std::future<void> g_filling;
std::future<void> g_resourceCopy;
// Set once the Resource copy is whole; g_strResourceDir is written before.
std::atomic<bool> g_resourceCopied{false};

// The Resource folder beside the program, looked for once by ResLoad; empty without one.
std::wstring g_resourceSource;

// The spooler's first answer, asked by the workspace's thread (ResLoad's `askSpooler`).
std::optional<unsigned long> g_spoolerAnswer;

// `derEr`: the package's USB printer library, named by the caller (finding
// the program's folder here would wait while another thread loads a library).
// The install log is opened here too: nothing is written to it before the
// workspace is whole, and the first window need not wait for it. The
// spooler is asked first: its libraries load while the window's thread
// makes its first window, which comes no later for it (measured), instead
// of before that window is begun.
void FillWorkspace(const std::wstring& languageResource, const std::wstring& derEr, TResLoadOptions options) {
    if (options.askSpooler) g_spoolerAnswer = SpoolerNotAnswering();
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    g_strTempDir = CreateWorkspace(GetWorkspaceRoot());
    if (!win::ForceDirectories(g_strTempDir + L"\\Lang")) {
        const DWORD e = ::GetLastError();
        throw EStartupError(L"Cannot create " + g_strTempDir + L"\\Lang:\r\n" + win::systemErrorText(e));
    }
    g_strLangIni = g_strTempDir + L"\\Lang\\Strings.ini";
    ExtractResource(languageResource, g_strLangIni);

    g_strDevSetupDll = g_strTempDir + L"\\devsetup.dll";
    g_strDevSetup64Dll = g_strTempDir + L"\\devsetup64.dll";
    g_strBridge64Exe = g_strTempDir + L"\\bridge64.exe";
    ExtractResource(L"DEVSETUPDLL", g_strDevSetupDll, TStored::Packed);
    ExtractResource(L"DEVSETUP64DLL", g_strDevSetup64Dll, TStored::Packed);
    ExtractResource(L"BRIDGE64EXE", g_strBridge64Exe, TStored::Packed);
    // The package's USB printer library is loaded late and the package folder
    // may be open to the user: the copy made now is the one that is loaded.
    if (win::FileExists(derEr) && !::CopyFileW(derEr.c_str(), (g_strTempDir + L"\\DER_ER.DLL").c_str(), TRUE)) {
        const DWORD e = ::GetLastError();
        throw EStartupError(L"Cannot copy " + derEr + L":\r\n" + win::systemErrorText(e));
    }
    SetDerErFolder(g_strTempDir);
    if (options.openInstallLog) OpenInstallLog();
}

}  // namespace

TResLoadResult ResLoad(const std::wstring& language, TResLoadOptions options) {
    const std::wstring languageResource = L"RC_STRINGS_INI" + core::GetLangResourceSuffix(L"_", language, g_wSysLangID);
    const std::wstring folder = win::ProgramFolder();
    if (win::DirectoryExists(folder + L"Resource")) g_resourceSource = folder + L"Resource";
    RunningOnWine();  // answered here for the workspace's thread, which would wait for the loader
    g_filling = std::async(std::launch::async, FillWorkspace, languageResource, folder + L"DER_ER.DLL", options);
    try {
        if (LoadEntries(folder) == TResLoadResult::SetupIniMissing) {
            AwaitWorkspace();
            const std::wstring text = L"配置文件（" + g_strSetupIni + L"）不存在，程序將退出！";
            if (options.reportMissingIni) ::MessageBoxW(nullptr, text.c_str(), L"出錯了", MB_OK | MB_ICONERROR);
            return TResLoadResult::SetupIniMissing;
        }
        // The same bytes the workspace's language file gets, read where they lie.
        LoadLangText(g_LangOptions, win::DecodeText(ResourceBytes(languageResource)));
    } catch (...) {
        AwaitWorkspace();  // a workspace that cannot be made is told first, as it was begun first
        throw;
    }
    return TResLoadResult::Ready;
}

void AwaitWorkspace() {
    if (g_filling.valid()) g_filling.get();
}

std::optional<unsigned long> SpoolerAnswerAtStart() { return g_spoolerAnswer; }

void StartResourceCopy() noexcept {
    if (g_resourceCopy.valid() || g_strTempDir.empty() || g_resourceSource.empty()) return;
    const auto copy = [] {
        const std::wstring copied = g_strTempDir + L"\\Resource";
        if (!win::CopyTree(g_resourceSource, copied)) {
            const DWORD e = ::GetLastError();
            steplog::Write(L"The Resource folder could not be copied into the workspace (" + win::systemErrorText(e) +
                           L"); its pictures are read from the package.");
            return;
        }
        g_strResourceDir = copied + L"\\";
        g_resourceCopied.store(true, std::memory_order_release);
    };
    try {
        g_resourceCopy = std::async(std::launch::async, copy);
    } catch (...) {
        // No thread for it: the pictures are read from the package.
    }
}

std::wstring ResourceFolder() {
    if (g_resourceCopied.load(std::memory_order_acquire)) return g_strResourceDir;
    return g_resourceSource.empty() ? std::wstring() : g_resourceSource + L"\\";
}

TResLoadResult LoadEntries() { return LoadEntries(win::ProgramFolder()); }

TResLoadResult LoadEntries(const std::wstring& programFolder) {
    g_iWinVer = GetWindowsVersion();
    g_bWow64 = IsWow64();
    g_strSetupIni = FullPathInWorkingDirectory(L"Setup.Ini");
    if (!win::FileExists(g_strSetupIni)) return TResLoadResult::SetupIniMissing;
    LoadInstallInfos(g_InstallInfos, g_strSetupIni, {programFolder, g_iWinVer, core::GetLangKeySuffix(g_wSysLangID)});
    return TResLoadResult::Ready;
}

void ResUnload() {
    // Nothing is written into the workspace any more while it is deleted.
    try {
        AwaitWorkspace();
    } catch (...) {
    }
    if (g_resourceCopy.valid()) g_resourceCopy.wait();
    // A library still loaded from the workspace cannot be deleted with it.
    UnloadDerEr();
    if (!g_strTempDir.empty()) win::DeleteTree(g_strTempDir);
}

std::wstring InstallLogPath() { return win::ExtractFileDir(g_strTempDir) + L"\\install.log"; }

void OpenInstallLog() {
    const std::wstring path = InstallLogPath();
    // A log kept growing over many installs starts again past 1 MB.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && (data.nFileSizeHigh || data.nFileSizeLow > (1u << 20)))
        ::DeleteFileW(path.c_str());
    steplog::Open(path);
}
