// The per-run workspace: (temp)Orvandel\Drovane\tmpXXXX with the language
// file, devsetup.dll, devsetup64.dll and bridge64.exe written into it.
#include "Workspace.h"

#include <windows.h>

#include "AppState.h"
#include "ConfigFiles.h"
#include "MyUtils.h"
#include "StepLog.h"
#include "core/StartupOptions.h"
#include "win/Files.h"
#include "win/Text.h"

namespace {

// Writes an RCDATA resource of the program byte for byte to a file.
void ExtractResource(const std::wstring& name, const std::wstring& file) {
    // The null module means the running program. A failed step hands null to the next, so the one
    // check of `bytes` covers all three calls. The bytes belong to the program's loaded image and
    // need no freeing.
    HRSRC res = ::FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10) /*RT_RCDATA*/);
    HGLOBAL loaded = res ? ::LoadResource(nullptr, res) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes) throw EStartupError(L"The program's resource " + name + L" cannot be found.");
    if (!win::WriteWholeFile(file, bytes, ::SizeofResource(nullptr, res))) {
        // The error code is read before the message is built, since later system calls could
        // replace it.
        const DWORD e = ::GetLastError();
        throw EStartupError(L"Cannot write " + file + L":\r\n" + win::systemErrorText(e));
    }
}

// A workspace folder that did not exist before this run: the system names
// a unique empty temporary file, the folder takes its stem. A folder of
// that name that is already there (planted or left over) is never reused.
std::wstring CreateFreshWorkspace() {
    const std::wstring temp = GetTempDirectory();
    const std::wstring parent = temp + L"Orvandel\\Drovane\\";
    if (!win::ForceDirectories(parent)) {
        const DWORD e = ::GetLastError();
        throw EStartupError(L"Cannot create the folder " + parent + L":\r\n" + win::systemErrorText(e));
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[MAX_PATH + 1] = {};
        // With 0 as its number the system picks an unused name and creates the file, so another
        // turn of the loop gets another name.
        if (!::GetTempFileNameW(temp.c_str(), L"tmp", 0, name)) break;
        std::wstring stem = name;
        // From C:\Temp\tmp1A2B.tmp the first cut leaves tmp1A2B.tmp and the second tmp1A2B, which
        // becomes the folder's name under `parent`.
        stem = stem.substr(stem.find_last_of(L'\\') + 1);
        stem = stem.substr(0, stem.find_last_of(L'.'));
        const std::wstring dir = parent + stem;
        // Creating fails when the folder exists, so success proves it is new. A taken name leads
        // to another try; a different error ends the loop at once and is the one reported below.
        if (::CreateDirectoryW(dir.c_str(), nullptr)) return dir;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    const DWORD e = ::GetLastError();
    throw EStartupError(L"Cannot create a workspace folder in " + parent + L":\r\n" + win::systemErrorText(e));
}

std::wstring FullPathInWorkingDirectory(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 4];
    // The path is worked out from the working directory without asking whether the file exists.
    // When the buffer is too small the call returns the size it needs, hence the upper bound; the
    // bare name is then returned.
    const DWORD n = ::GetFullPathNameW(name, MAX_PATH * 4, buffer, nullptr);
    return n > 0 && n < MAX_PATH * 4 ? std::wstring(buffer, n) : std::wstring(name);
}

}  // namespace

std::wstring GetTempDirectory() { return win::TempDirectory(); }

int GetWindowsVersion() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);  // 276 bytes
    static_assert(sizeof(OSVERSIONINFOW) == 276);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // A failed query gives 0. Version 6.1 gives 6 * 10 + 1 = 61, and 10.0 gives 100. Newer systems
    // may answer with a lower version when the program's manifest does not declare support for
    // them.
    if (!::GetVersionExW(&info)) return 0;
#pragma GCC diagnostic pop
    return static_cast<int>(info.dwMajorVersion * 10 + info.dwMinorVersion);
}

bool IsWow64() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // The function is looked up at run time so that the program still loads on a system without
    // it; such a system has no 32-bit layer, so the answer is false.
    HMODULE kernel = ::GetModuleHandleW(L"kernel32");
    auto fn = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                           reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")))
                     : nullptr;
    if (!fn) return false;
    BOOL wow64 = FALSE;
    fn(::GetCurrentProcess(), &wow64);
    return wow64 != FALSE;
}

TResLoadResult ResLoad(const std::wstring& language, bool reportMissingIni) {
    // Set before anything is extracted, because ResUnload finds the folder to delete through this
    // variable.
    g_strTempDir = CreateFreshWorkspace();

    const std::wstring resource = ProgramPath() + L"Resource";
    // The Resource folder is optional: without it nothing is copied and `g_strResourceDir` keeps
    // its earlier value.
    if (win::DirectoryExists(resource)) {
        g_strResourceDir = g_strTempDir + L"\\Resource\\";
        if (!win::CopyTree(resource, g_strTempDir + L"\\Resource")) {
            const DWORD e = ::GetLastError();
            throw EStartupError(L"Cannot copy " + resource + L":\r\n" + win::systemErrorText(e));
        }
    }

    // Both must be known before the entries are loaded below, where `g_iWinVer` is passed on.
    g_iWinVer = GetWindowsVersion();
    g_bWow64 = IsWow64();

    if (!win::ForceDirectories(g_strTempDir + L"\\Lang")) {
        const DWORD e = ::GetLastError();
        throw EStartupError(L"Cannot create " + g_strTempDir + L"\\Lang:\r\n" + win::systemErrorText(e));
    }
    g_strLangIni = g_strTempDir + L"\\Lang\\Strings.ini";
    // `g_wSysLangID` is read here and again for the keys of Setup.Ini but not set in this
    // function, so it must hold its value before the call.
    ExtractResource(L"RC_STRINGS_INI" + core::GetLangResourceSuffix(L"_", language, g_wSysLangID), g_strLangIni);

    g_strDevSetupDll = g_strTempDir + L"\\devsetup.dll";
    g_strDevSetup64Dll = g_strTempDir + L"\\devsetup64.dll";
    g_strBridge64Exe = g_strTempDir + L"\\bridge64.exe";
    ExtractResource(L"DEVSETUPDLL", g_strDevSetupDll);
    ExtractResource(L"DEVSETUP64DLL", g_strDevSetup64Dll);
    ExtractResource(L"BRIDGE64EXE", g_strBridge64Exe);

    // Setup.Ini is looked for in the working directory, while Resource is taken from the program's
    // folder. Storing the full path keeps it valid if the working directory changes later.
    g_strSetupIni = FullPathInWorkingDirectory(L"Setup.Ini");
    if (!win::FileExists(g_strSetupIni)) {
        // The text is built in because the language file, though already extracted, is loaded only
        // after this check.
        const std::wstring text = L"配置文件（" + g_strSetupIni + L"）不存在，程序將退出！";
        if (reportMissingIni) ::MessageBoxW(nullptr, text.c_str(), L"出錯了", MB_OK | MB_ICONERROR);
        return TResLoadResult::SetupIniMissing;
    }
    LoadInstallInfos(g_InstallInfos, g_strSetupIni, {ProgramPath(), g_iWinVer, core::GetLangKeySuffix(g_wSysLangID)});
    LoadLangOptions(g_LangOptions, g_strLangIni);
    return TResLoadResult::Ready;
}

void ResUnload() {
    // The test keeps an empty path from reaching a recursive delete when no workspace was made.
    if (!g_strTempDir.empty()) win::DeleteTree(g_strTempDir);
}

// The log lies beside the tmpXXXX folders, not inside one, so it outlives ResUnload.
std::wstring InstallLogPath() { return GetTempDirectory() + L"Orvandel\\Drovane\\install.log"; }

void OpenInstallLog() {
    const std::wstring path = InstallLogPath();
    win::ForceDirectories(path.substr(0, path.find_last_of(L'\\')));
    // A log kept growing over many installs starts again past 1 MB.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A missing log fails the query and nothing is deleted. The limit is 1,048,576 bytes: a log of
    // exactly that size is kept, one byte more starts it afresh. The high half covers sizes from 4
    // GB up. Deleting has to come before the log is opened.
    if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && (data.nFileSizeHigh || data.nFileSizeLow > (1u << 20)))
        ::DeleteFileW(path.c_str());
    steplog::Open(path);
}
