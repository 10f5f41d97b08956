// 64-bit bridge: runs the 64-bit device-install library for the 32-bit
// installer. Probe mode writes the probe's code into the exchange file;
// install mode reports the install to the caller's window by message.
#include "core/BridgeCommandLine.h"
#include "core/HardwareIdMatch.h"
#include "devsetup/BridgeMessages.h"
#include "devsetup/DevSetupApi.h"
#include "win/Files.h"
#include "win/Handle.h"
#include "win/Process.h"
#include "win/Text.h"

#include <windows.h>

#include <string>

namespace {

constexpr int kNoInstallEntry = 3;
constexpr DWORD kDefaultProbeFlags = 4;  // INSTALLFLAG_NONINTERACTIVE
constexpr size_t kProbeTextBytes = 1023;
constexpr size_t kInstallTextBytes = 259;

const wchar_t kSection[] = L"Data";
const wchar_t kErrorCaption[] = L"错误";

void ErrorBox(const wchar_t* text) { ::MessageBoxW(nullptr, text, kErrorCaption, MB_ICONERROR); }

// A path from the command line made absolute against the current folder:
// the profile functions would take a bare name to the Windows folder, and
// the loader would search its path list for a relative library name.
std::wstring FullPath(const std::wstring& path) { return win::ExpandFileName(path); }

win::Library LoadDevSetup(const std::wstring& path) {
    if (path.empty()) return win::Library();
    return win::Library(::LoadLibraryExW(FullPath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

template <typename Fn>
Fn Entry(const win::Library& lib, const char* name) {
    return win::GetProc<Fn>(lib.get(), name);
}

// The library's 8-bit interface: the system ANSI code page, cut to the
// library's buffer without splitting a character.
std::string ToAnsi(const std::wstring& text, size_t maxBytes) {
    core::LeadByteTable lead{};
    for (int b = 0; b < 256; ++b) lead[b] = ::IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE;
    return std::string(core::CutToBytes(win::toAnsi(text), maxBytes, lead));
}

void SwitchOffLibraryBoxes(const win::Library& lib) {
    if (const auto show = Entry<devsetup::ShowErrorCodeFn>(lib, "ShowErrorCode")) show(FALSE);
}

void Probe(const core::BridgeCommandLine& args) {
    const std::wstring exchange = FullPath(args.findHwid);
    const DWORD flags = ::GetPrivateProfileIntW(kSection, L"Flag", kDefaultProbeFlags, exchange.c_str());
    win::Library lib = LoadDevSetup(args.dll);
    if (!lib) {
        ErrorBox(L"装载DLL失败！");
        return;
    }
    const std::string inf = ToAnsi(args.inf, kProbeTextBytes);
    const std::string hwid = ToAnsi(args.hwid, kProbeTextBytes);
    const auto probe = Entry<devsetup::DevSetup_IsInlineDeviceExistFn>(lib, "DevSetup_IsInlineDeviceExist");
    if (!probe) {
        ErrorBox(L"在DLL中查找不到函數：DevSetup_IsInlineDeviceExist");
        return;
    }
    SwitchOffLibraryBoxes(lib);
    const DWORD result = probe(nullptr, hwid.c_str(), inf.c_str(), flags);
    ::WritePrivateProfileStringW(kSection, L"Ret", std::to_wstring(result).c_str(), exchange.c_str());
}

void Install(const core::BridgeCommandLine& args) {
    int result = devsetup::kDevSetupFailed;
    DWORD lastError = 0;
    if (win::Library lib = LoadDevSetup(args.dll); !lib) {
        ErrorBox(L"装载DLL失败！");
    } else {
        const std::string inf = ToAnsi(args.inf, kInstallTextBytes);
        const std::string hwid = ToAnsi(args.hwid, kInstallTextBytes);
        if (const auto install = Entry<devsetup::FuncDevSetupFn>(lib, "FuncDevSetup")) {
            SwitchOffLibraryBoxes(lib);
            result = install(inf.c_str(), hwid.c_str(), "LPT1:", nullptr);
            if (const auto last = Entry<devsetup::LastInstallErrorCodeFn>(lib, "LastInstallErrorCode")) lastError = last();
        } else if (const auto older = Entry<devsetup::DevSetupFn>(lib, "DevSetup")) {
            result = older(inf.c_str(), hwid.c_str(), "LPT1:", nullptr);
        } else {
            ErrorBox(L"装载DevSetup()失败！");
            result = kNoInstallEntry;
        }
    }
    if (args.handle != 0) {
        // The handle arrives as 32 bits; window handles are valid across 32- and 64-bit processes that way.
        const HWND target = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(args.handle));
        ::SendMessageW(target,
                       result <= devsetup::kDevSetupRestart ? devsetup::WM_INSTALL_SUCCEEDED : devsetup::WM_INSTALL_FAILED, 0,
                       static_cast<LPARAM>(lastError));
    }
}

}  // namespace

int wmain() noexcept {
    try {
        auto tokens = core::SplitCommandLine(::GetCommandLineW());
        if (!tokens.empty()) tokens.erase(tokens.begin());  // the program path
        const core::BridgeCommandLine args = core::ParseBridgeCommandLine(tokens);
        if (args.probeMode())
            Probe(args);
        else
            Install(args);
    } catch (...) {
        // The caller reads no exit code; an unexpected failure ends like a missing result.
    }
    return 0;
}
