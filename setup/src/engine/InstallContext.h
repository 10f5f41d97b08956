// Install state of a main window: the fields the install engine reads and writes, owned by either window style.
#pragma once
#include <windows.h>

#include <string>

#include "win/Handle.h"

enum class TInstallProgress { IPNotStart, IPPrepareed, IPInstalling, IPInstalled };

// One per main window (classic or skinned). The paths and flags are copied
// from the process-wide state when the window is made; the rest belongs to
// the install that runs from that window.
struct TInstallState {
    int m_iSelect = -1;                // entry to install; negative: none
    int m_iWinVer = 0;                 // major * 10 + minor
    bool m_bWow64 = false;             // a 32-bit program on 64-bit Windows
    std::wstring m_strDevSetupDll;     // the library this process loads itself
    std::wstring m_strDevSetup64Dll;   // the library the bridge loads
    std::wstring m_strBridge64Exe;
    std::wstring m_strManufactor;      // maker name: the staging folder's parent

    TInstallProgress m_InstallingProgress = TInstallProgress::IPNotStart;
    DWORD m_dwLastErrorCode = 0;       // handed to the failure handler
    std::wstring m_strDisConnectPort;  // port the online install found the printer on
    std::wstring m_strInstallingPrinter;  // queue the install created, or empty
    std::wstring m_strInstallPortName;    // port of that queue, when known
    bool m_bOnlineInstall = false;        // the queue came from the Plug and Play path
    win::KernelHandle m_hBridge64;        // a running bridge install; the watchdog closes it

    // A 64-bit process runs on 64-bit Windows without WOW64; its driver is the x64 one.
    bool Is64BitWindows() const { return m_bWow64 || sizeof(void*) == 8; }

    // Paths, Windows version, WOW64 flag and maker name from the process-wide state.
    static TInstallState FromAppState();
};
