// The install engine: stages a driver package, binds the device-install
// library, installs online or offline, removes older drivers. It reads only
// what its caller hands it, never the program's process-wide state. This
// header: what one install needs (TInstallContext) and how it ended
// (TInstallOutcome).
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/InstallInfos.h"
#include "core/LangStrings.h"

enum class TInstallProgress { IPNotStart, IPPrepareed, IPInstalling, IPInstalled };

// The device-install library in this process's bitness and in 64 bits, and
// the bridge that runs the 64-bit one for a 32-bit installer.
struct TDevSetupPaths {
    std::wstring DevSetupDll;    // loaded in this process: devsetup.dll in a 32-bit one, devsetup64.dll in a 64-bit one
    std::wstring DevSetup64Dll;  // loaded by the bridge
    std::wstring Bridge64Exe;
};

// The Windows the installer runs on.
struct TWindowsInfo {
    int WinVer = 0;      // major * 10 + minor
    bool Wow64 = false;  // a 32-bit program on 64-bit Windows

    // A 64-bit process runs on 64-bit Windows without WOW64; its drivers are the x64 ones.
    bool Is64BitWindows() const noexcept { return Wow64 || sizeof(void*) == 8; }
    // Installs that need the 64-bit library go through the bridge: only a
    // 32-bit process on 64-bit Windows needs one.
    bool UsesBridge() const noexcept { return Wow64; }
};

// Who removes queues and drivers: the maker whose uninstall entries go with
// a driver (empty: none are touched) and the Windows it runs on.
struct TRemovalContext {
    std::wstring Maker;
    TWindowsInfo Windows;
};

// Everything one install reads, copied when it starts: a window or an
// install thread owns its own and nothing in it changes while it runs.
// How long the bridge's probe may run unless the installer says otherwise.
inline constexpr DWORD kBridgeProbeLimitMs = 10 * 60 * 1000;

struct TInstallContext {
    core::TRInstallInfo Entry;  // the install entry
    std::wstring Manufactor;    // the OEM maker's name: the staging folder's parent
    TDevSetupPaths Libraries;
    TWindowsInfo Windows;
    HWND Owner = nullptr;       // owns the library's boxes; the bridge reports to it
    core::strInstaller Texts;   // the language file's dialog texts
    std::wstring OfflinePort;   // an administrator's port for the offline install; empty: a USB port found or LPT1:
    // How long the bridge's probe may run (it may install a driver) before
    // it is ended and the install reported as aborted.
    DWORD BridgeProbeLimitMs = kBridgeProbeLimitMs;

    // The entry's INF for this Windows: INFX64 on 64-bit Windows, else INF2K.
    const std::wstring& EntryInf() const noexcept { return Windows.Is64BitWindows() ? Entry.INFX64 : Entry.INF2K; }
    TRemovalContext Removal() const { return {Manufactor, Windows}; }
};

// What one install created or changed, so that an install that fails can
// be undone exactly: nothing that existed before it is ever touched.
struct TInstallJournal {
    std::wstring StagingCreated;                // the topmost folder of the staging path the install made
    std::vector<std::wstring> QueuesCreated;
    std::vector<std::wstring> PortsCreated;     // local ports made for the new queue
    std::optional<std::wstring> DefaultBefore;  // the default printer before the install changed it ("": none)
    [[nodiscard]] bool Empty() const noexcept {
        return StagingCreated.empty() && QueuesCreated.empty() && PortsCreated.empty() && !DefaultBefore;
    }
};

// How an install went: what the engine found out on the way and what the
// success and failure handlers report.
struct TInstallOutcome {
    std::vector<std::wstring> PrintersBefore;  // queues of the model before the install
    std::vector<std::wstring> PrintersAfter;   // queues of the model after it, less those before
    std::wstring InstallingPrinter;            // the queue the install created, or empty
    std::wstring InstallPortName;              // that queue's port, when known
    std::wstring DisConnectPort;               // where the online install found the printer, or "LPT1:"
    bool OnlineInstall = false;                // the queue came from the Plug and Play path
    DWORD LastErrorCode = 0;                   // the code the failure handler reports
    std::wstring StagingFailure;               // why the driver files could not be staged, when they could not
    bool AfterRunOpened = false;               // the entry's follow-up was opened already (once an install)
    std::optional<bool> DefaultPortApplies;    // EntryPortApplies of the entry's DefaultPort, when looked up already
    TInstallJournal Journal;                   // kept over the retries of one install
};
