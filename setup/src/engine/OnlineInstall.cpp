// The installer's binding to the device-install library: loaded by path per call in-process, or through the 64-bit bridge.
#include "engine/OnlineInstall.h"

#include <array>
#include <cstring>
#include <memory>

#include "core/AsciiText.h"
#include "devsetup/DevSetupApi.h"
#include "system/IniFile.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/Restart.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Text.h"

namespace {

constexpr DWORD kProbeFlags = 4;  // INSTALLFLAG_NONINTERACTIVE
constexpr DWORD kRegisteredNameSize = 512;
const wchar_t kExchangeSection[] = L"Data";  // the flags go in; the answer comes back through core::ReadProbeAnswer

win::Library TryLoad(const std::wstring& strDll) {
    // Its imports that are no known system library: by full path first where
    // the loader would look in the program's folder for them.
    win::PreloadSystemLibraries({L"setupapi.dll", L"newdev.dll"});
    // Beside it (the protected workspace) and the system directory, never the program's folder.
    return win::Library(::LoadLibraryExW(win::ExpandFileName(strDll).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

win::Library LoadOrRaise(const std::wstring& strDll) {
    win::Library lib = TryLoad(strDll);
    if (!lib) {
        const DWORD e = ::GetLastError();
        throw EDllError(L"DllNotFound :\r\n" + strDll + L"\r\nLoadLibrary: " + win::codeWithText(e));
    }
    return lib;
}

std::string Ansi(const std::wstring& text) { return win::toAnsi(text); }

// A zero-terminated text the library wrote into a buffer of fixed size.
std::wstring FromBuffer(const char* buffer, size_t size) { return win::fromAnsi(std::string_view(buffer, ::strnlen(buffer, size))); }

int32_t HandleNumber(HWND h) {
    // Window handles carry 32 significant bits in 32- and 64-bit processes alike.
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)));
}

// The bridge's pieces that are paths: absolute, then relative to the bridge's folder.
struct BridgePaths {
    std::wstring bridge, folder, dll, inf;
};
BridgePaths BridgePathsFor(const TDevSetupPaths& libraries, const std::wstring& strInf) {
    BridgePaths p;
    p.bridge = win::ExpandFileName(libraries.Bridge64Exe);
    p.folder = win::ExtractFileDir(p.bridge);
    p.dll = core::RelativePathFrom(p.folder, win::ExpandFileName(libraries.DevSetup64Dll));
    p.inf = core::RelativePathFrom(p.folder, win::ExpandFileName(strInf));
    return p;
}

// Starts the bridge hidden and detached in its own folder; the process
// handle, or an empty one when it did not start.
win::KernelHandle StartBridge(const BridgePaths& paths, std::wstring commandLine) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    // The program goes by its full path, so no search can supply another one.
    if (!::CreateProcessW(paths.bridge.c_str(), commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                          paths.folder.c_str(), &si, &pi))
        return win::KernelHandle();
    ::CloseHandle(pi.hThread);
    return win::KernelHandle(pi.hProcess);
}

// A fresh empty file for the probe's answer, deleted with this object. It
// lies beside the bridge, in the installer's workspace: the installer reads
// the answer back, so no program outside the workspace's protection may change it.
class TExchangeFile {
public:
    explicit TExchangeFile(const std::wstring& folder) {
        wchar_t name[MAX_PATH + 1] = {};
        if (::GetTempFileNameW(folder.c_str(), L"tmp", 0, name)) m_path = name;
    }
    ~TExchangeFile() {
        if (!m_path.empty()) ::DeleteFileW(m_path.c_str());
    }
    TExchangeFile(const TExchangeFile&) = delete;
    TExchangeFile& operator=(const TExchangeFile&) = delete;
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

DWORD WINAPI RefreshThreadProc(LPVOID param) noexcept {
    std::unique_ptr<std::wstring> path(static_cast<std::wstring*>(param));
    RefreshSystemHW(*path);
    return 0;
}

// A queue of the driver already online on the detected port, or on any USB port.
bool QueueOnlineForDevice(const std::wstring& strPrinterName, const std::wstring& strPort) {
    for (const std::wstring& queue : EnumPrinterNames()) {
        if (!core::SameTextAscii(GetPrinterDriverName(queue), strPrinterName)) continue;
        const std::wstring port = GetPrinterPort(queue);
        bool online = false;
        if (!GetPrinterOnline(queue, online) || !online) continue;
        if (core::SameTextAscii(port, strPort)) return true;
        if (core::UpperAscii(port).starts_with(L"USB")) return true;
    }
    return false;
}

}  // namespace

std::optional<std::wstring> CopyOemInf(const std::wstring& strDll, const std::wstring& strInf) {
    win::Library lib = LoadOrRaise(strDll);
    const auto registerInf = win::GetProc<devsetup::DevSetup_RegistryInfFn>(lib.get(), "DevSetup_RegistryInf");
    if (!registerInf) {
        ::SetLastError(ERROR_PROC_NOT_FOUND);
        return std::nullopt;
    }
    std::array<char, kRegisteredNameSize + 1> name{};
    ::SetLastError(0);
    if (!registerInf(Ansi(strInf).c_str(), nullptr, name.data(), kRegisteredNameSize)) return std::nullopt;
    return FromBuffer(name.data(), kRegisteredNameSize);
}

win::Library HoldDevSetupLibrary(const std::wstring& strDll) { return TryLoad(strDll); }

TFoundDevice FindExistDevice(const std::wstring& strDll, const std::wstring& strHWID, bool bRefresh) {
    if (bRefresh) {
        RefreshSystemHW(strDll);
        ::Sleep(0);
        ::Sleep(100);
        ::Sleep(0);
    }
    win::Library lib = LoadOrRaise(strDll);
    const auto find = win::GetProc<devsetup::FuncFindExistDeviceFn>(lib.get(), "FuncFindExistDevice");
    if (!find) return {};
    // One byte more than the library is promised, so a full buffer still ends in a zero.
    std::array<char, devsetup::kFoundBufferSize + 1> hwid{}, instance{};
    TFoundDevice device;
    device.Found = find(Ansi(strHWID).c_str(), hwid.data(), instance.data()) != FALSE;
    device.HardwareId = FromBuffer(hwid.data(), devsetup::kFoundBufferSize);
    device.Port = core::PortFromInstanceId(FromBuffer(instance.data(), devsetup::kFoundBufferSize));
    return device;
}

void RefreshSystemHW(const std::wstring& strDll) noexcept {
    try {
        win::Library lib = TryLoad(strDll);
        if (!lib) return;
        if (const auto refresh = win::GetProc<devsetup::RefreshHWFn>(lib.get(), "RefreshHW")) refresh();
    } catch (...) {
        // A re-scan is a courtesy to the system; nothing depends on it.
    }
}

void RefreshSystemHW_Thread(const std::wstring& strDll) {
    auto path = std::make_unique<std::wstring>(strDll);
    HANDLE thread = ::CreateThread(nullptr, 0, &RefreshThreadProc, path.get(), 0, nullptr);
    if (!thread) return;
    path.release();  // the thread owns it now
    ::CloseHandle(thread);
}

void SetShowErrorCode(const std::wstring& strDll, bool bShow) {
    win::Library lib = LoadOrRaise(win::ExpandFileName(strDll));
    if (const auto show = win::GetProc<devsetup::ShowErrorCodeFn>(lib.get(), "ShowErrorCode")) show(bShow ? -1 : 0);
}

DWORD GetLastInstallErrorCode(HMODULE hDll) noexcept {
    if (!hDll) return 1;
    const auto last = win::GetProc<devsetup::LastInstallErrorCodeFn>(hDll, "LastInstallErrorCode");
    return last ? last() : 1;
}

TProbeResult ExistReqInlineSetupDevice(const TInstallContext& ctx) {
    const std::wstring& hwid = ctx.Entry.PrinterHWID;
    DWORD code = 0;
    {
        win::Library lib = LoadOrRaise(ctx.Libraries.DevSetupDll);
        const auto isInline = win::GetProc<devsetup::DevSetup_IsInlineDeviceExistFn>(lib.get(), "DevSetup_IsInlineDeviceExist");
        ::SetLastError(0);
        if (ctx.Windows.UsesBridge())
            code = ExistInlineDevice64(ctx, kProbeFlags);
        else if (isInline)
            code = isInline(ctx.Owner, Ansi(hwid).c_str(), Ansi(ctx.EntryInf()).c_str(), kProbeFlags);
        else
            code = ERROR_PROC_NOT_FOUND;  // a library without the probe cannot find the printer
    }
    const core::ProbeClass probe = core::ClassifyProbeCode(code);
    TProbeResult result{probe.result, probe.installed};
    if (!probe.checkPort) return result;

    const TFoundDevice device = FindExistDevice(ctx.Libraries.DevSetupDll, hwid, false);
    if (!device.Found) return result;
    const std::wstring upper = core::UpperAscii(device.Port);
    if (!upper.starts_with(L"USB") && !upper.starts_with(L"LPT")) return result;
    if (QueueOnlineForDevice(ctx.Entry.PrinterName, device.Port)) result.Code = ReqOfflineInstall;
    return result;
}

DWORD ExistInlineDevice64(const TInstallContext& ctx, DWORD dwFlags) {
    const BridgePaths paths = BridgePathsFor(ctx.Libraries, ctx.EntryInf());
    const TExchangeFile exchange(paths.folder);
    if (exchange.Path().empty()) return kBridgeNoAnswer;
    core::BridgeRequest request{paths.bridge, HandleNumber(ctx.Owner), paths.dll, paths.inf, ctx.Entry.PrinterHWID,
                                exchange.Path()};
    const auto commandLine = core::BuildBridgeCommandLine(request);
    // Refused before the start: the bridge would read another ID than the one meant.
    if (!commandLine) return ERROR_INVALID_PARAMETER;

    ::WritePrivateProfileStringW(kExchangeSection, L"Flag", std::to_wstring(dwFlags).c_str(), exchange.Path().c_str());
    win::KernelHandle process = StartBridge(paths, *commandLine);
    if (!process) return kBridgeNoAnswer;
    if (::WaitForSingleObject(process.get(), ctx.BridgeProbeLimitMs) == WAIT_TIMEOUT) {
        // A driver install that hangs must not hang an unattended deployment.
        ::TerminateProcess(process.get(), ERROR_TIMEOUT);
        ::WaitForSingleObject(process.get(), 5000);
        return kBridgeProbeEnded;
    }
    process.reset();

    TIniFile answer(exchange.Path());
    return core::ReadProbeAnswer(answer);
}

TOnlineInstall InstallSpecPrinter2k(const TInstallContext& ctx) {
    const std::wstring& dll = ctx.Libraries.DevSetupDll;
    win::Library lib = LoadOrRaise(dll);
    const auto install = win::GetProc<devsetup::FuncDevSetupFn>(lib.get(), "FuncDevSetup");
    if (!install) throw EDllError(L"DllFileError\r\nFuncDevSetup is missing from " + dll);
    TOnlineInstall online;
    online.DisConnectPort = FindExistDevice(dll, ctx.Entry.PrinterHWID, true).Port;
    if (online.DisConnectPort.empty()) online.DisConnectPort = L"LPT1:";
    const int result = install(Ansi(ctx.Entry.INF2K).c_str(), Ansi(ctx.Entry.PrinterHWID).c_str(),
                               Ansi(online.DisConnectPort).c_str(), ctx.Owner);
    online.LastErrorCode = GetLastInstallErrorCode(lib.get());
    online.Installed = result == devsetup::kDevSetupInstalled || result == devsetup::kDevSetupRestart;
    return online;
}

TBridgeInstall InstallSpecPrinter64(const TInstallContext& ctx) {
    TBridgeInstall started;
    if (sizeof(void*) == 4 && !ctx.Windows.Wow64) return started;  // 32-bit Windows has no bridge
    started.DisConnectPort = FindExistDevice(ctx.Libraries.DevSetupDll, ctx.Entry.PrinterHWID, true).Port;
    if (started.DisConnectPort.empty()) started.DisConnectPort = L"LPT1:";
    const BridgePaths paths = BridgePathsFor(ctx.Libraries, ctx.Entry.INFX64);
    core::BridgeRequest request{paths.bridge, HandleNumber(ctx.Owner), paths.dll, paths.inf, ctx.Entry.PrinterHWID, {}};
    if (const auto commandLine = core::BuildBridgeCommandLine(request))
        started.Bridge64 = StartBridge(paths, *commandLine);
    return started;
}
