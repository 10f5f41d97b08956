// The installer's binding to the device-install library: loaded by path per call in-process, or through the 64-bit bridge.
#pragma once
#include <windows.h>

#include <string>

#include "core/DevSetupBinding.h"
#include "core/InstallInfos.h"
#include "win/Handle.h"

// A library that cannot be loaded ("DllNotFound :\r\n" + path) or that lacks
// its install entry ("DllFileError"); the text is shown as it stands.
class EDllError : public core::EUserError {
public:
    using core::EUserError::EUserError;
};

inline constexpr DWORD ReqOfflineInstall = core::kReqOfflineInstall;
// The probe's code when the bridge gave no answer.
inline constexpr DWORD kBridgeNoAnswer = 1067;

// The library this process loads itself: devsetup.dll in a 32-bit process,
// devsetup64.dll in a 64-bit one (a process can only load its own kind).
std::wstring InProcessDevSetupDll();

// Registers the INF with the system; `strOemInf` gets the full path of the
// system's copy (empty on failure, the thread's last error tells why).
bool CopyOemInf(const std::wstring& strDll, const std::wstring& strInf, std::wstring& strOemInf);

// Looks for a device, attached now or earlier, with the hardware ID (after a
// re-scan when asked); out: its first hardware ID and its spooler port
// ("USB001", "LPT1:" or empty). False with empty outputs when there is none.
bool FindExistDevice(const std::wstring& strDll, const std::wstring& strHWID, bool bRefresh,
                     std::wstring& strFoundHWID, std::wstring& strPort);

// Asks the system to re-scan its devices; a library that cannot be loaded is ignored.
void RefreshSystemHW(const std::wstring& strDll) noexcept;
// The same on a thread of its own; returns at once.
void RefreshSystemHW_Thread(const std::wstring& strDll);

// Switches the library's error boxes on or off.
void SetShowErrorCode(const std::wstring& strDll, bool bShow);

// The library's last reported install error; 1 without a library or export.
DWORD GetLastInstallErrorCode(HMODULE hDll) noexcept;

// The probe that chooses between online and offline install: asks the
// library (in-process, or through the bridge on 64-bit Windows) to install
// the INF on a present device with the hardware ID. Result 0: the printer
// counts as present (`bInstalled` when the probe installed it);
// ReqOfflineInstall: a queue of this driver is already online on its port or
// a USB port; otherwise the probe's code (the printer is not present).
DWORD ExistReqInlineSetupDevice(HWND hOwner, const std::wstring& strDll32, const std::wstring& strBridge,
                                bool& bInstalled, const std::wstring& strPrinterName, const std::wstring& strInf,
                                const std::wstring& strHWID, const std::wstring& strDll64);

// The presence probe run by the bridge; its code comes back through the
// exchange file, made in the bridge's folder (the workspace). 1067 when the bridge did not answer, ERROR_INVALID_PARAMETER
// when the hardware ID or a path cannot be passed on its command line.
DWORD ExistInlineDevice64(HWND hOwner, const std::wstring& strHWID, const std::wstring& strInf, DWORD dwFlags,
                          const std::wstring& strDll64, const std::wstring& strBridge);

// Online install in-process. `strPort` gets the port the printer was found
// on, or "LPT1:"; `dwLastError` the library's last install error.
bool InstallSpecPrinter2k(HWND hOwner, DWORD& dwLastError, const std::wstring& strInf, std::wstring& strPort,
                          const std::wstring& strDll, const std::wstring& strHWID);

// Online install through the bridge, not waited for: the bridge reports to
// the owner window with message $0402 or $0401. On a start, `hBridge` owns
// the bridge process and the result is true; false when the bridge could not
// be started (nothing will be reported then). Does nothing on 32-bit Windows.
bool InstallSpecPrinter64(HWND hOwner, const std::wstring& strBridge, const std::wstring& strInf,
                          std::wstring& strPort, win::KernelHandle& hBridge, const std::wstring& strDll32,
                          const std::wstring& strDll64, const std::wstring& strHWID);
