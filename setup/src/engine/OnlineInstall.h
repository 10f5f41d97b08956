// The installer's binding to the device-install library: loaded by path per call in-process, or through the 64-bit bridge.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "core/DevSetupBinding.h"
#include "core/UserError.h"
#include "devsetup/BridgeMessages.h"
#include "engine/InstallContext.h"
#include "win/Handle.h"

// A library that cannot be loaded ("DllNotFound :\r\n" + path, then the
// loader's call and the system's text for its error) or that lacks its install
// entry ("DllFileError", then the entry and the library); the text is shown
// as it stands.
class EDllError : public core::EUserError {
public:
    using core::EUserError::EUserError;
};

inline constexpr DWORD ReqOfflineInstall = core::kReqOfflineInstall;
// The probe's code when the bridge gave no answer.
inline constexpr DWORD kBridgeNoAnswer = core::kProbeNoAnswer;
// The bridge's probe ran past its limit and was ended (it may have installed
// something): a code of this program's own, never one of the library's, and
// not kBridgeNoAnswer, after which the install goes on offline.
inline constexpr DWORD kBridgeProbeEnded = 0x20280030;

// Registers the INF with the system: the full path of the system's copy, or
// nothing (the thread's last error tells why).
std::optional<std::wstring> CopyOemInf(const std::wstring& strDll, const std::wstring& strInf);

// Keeps the device-install library loaded while the result lives (empty when
// it cannot be loaded): each call in between then finds it loaded, instead of
// loading it (with the system libraries it imports) and unloading it again.
win::Library HoldDevSetupLibrary(const std::wstring& strDll);

// A device found by its hardware ID, attached now or earlier.
struct TFoundDevice {
    bool Found = false;
    std::wstring HardwareId;  // its first hardware ID
    std::wstring Port;        // its spooler port: "USB001", "LPT1:" or empty
};

// Looks for a device with the hardware ID, after a re-scan when asked.
// Without the library's search entry nothing is found.
TFoundDevice FindExistDevice(const std::wstring& strDll, const std::wstring& strHWID, bool bRefresh);

// Asks the system to re-scan its devices; a library that cannot be loaded is ignored.
void RefreshSystemHW(const std::wstring& strDll) noexcept;
// The same on a thread of its own; returns at once.
void RefreshSystemHW_Thread(const std::wstring& strDll);

// Switches the library's error boxes on or off.
void SetShowErrorCode(const std::wstring& strDll, bool bShow);

// The library's last reported install error; 1 without a library or export.
DWORD GetLastInstallErrorCode(HMODULE hDll) noexcept;

struct TProbeResult {
    DWORD Code = 0;          // 0, ReqOfflineInstall or the probe's own code
    bool Installed = false;  // the probe installed the driver on a present device
};

// The probe that chooses between online and offline install: asks the
// library (in-process, or through the bridge on 64-bit Windows) to install
// the entry's INF on a present device with the entry's hardware ID. Code 0:
// the printer counts as present; ReqOfflineInstall: a queue of the entry's
// driver is already online on the printer's port or on a USB port;
// otherwise the probe's code (the printer is not present).
TProbeResult ExistReqInlineSetupDevice(const TInstallContext& ctx);

// The presence probe run by the bridge with the entry's INF and hardware ID;
// its code comes back through the exchange file, made in the bridge's folder
// (the workspace). 1067 when the bridge did not answer,
// ERROR_INVALID_PARAMETER when the hardware ID or a path cannot be passed on
// its command line.
DWORD ExistInlineDevice64(const TInstallContext& ctx, DWORD dwFlags);

struct TOnlineInstall {
    bool Installed = false;
    DWORD LastErrorCode = 0;     // the library's last install error
    std::wstring DisConnectPort; // the port the printer was found on, or "LPT1:"
};

// Online install in-process with the entry's INF2K.
TOnlineInstall InstallSpecPrinter2k(const TInstallContext& ctx);

struct TBridgeInstall {
    std::wstring DisConnectPort;  // the port the printer was found on, or "LPT1:"
    win::KernelHandle Bridge64;   // the running bridge; empty when it did not start
};

// Online install through the bridge with the entry's INFX64, not waited for:
// the bridge reports to the context's owner window with
// devsetup::WM_INSTALL_SUCCEEDED or WM_INSTALL_FAILED. Without a started
// bridge nothing will be reported. Does nothing on 32-bit Windows.
TBridgeInstall InstallSpecPrinter64(const TInstallContext& ctx);
