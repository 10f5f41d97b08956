// The stand-in installer's fault switches, for the tests that make one step
// of an install fail in a running installer. Read from its environment:
//   ORV_STANDIN_FAULTS          blank-separated calls that are refused while it runs:
//     SetPrinter                  writing a queue's settings record
//     SetDefaultPrinter           making a queue the default printer
//     StartBridge                 starting the 64-bit bridge (as if it were missing)
//     NoDllDirectories            narrowing the library search (as on a loader without
//                                 SetDefaultDllDirectories)
//     NoDesktopShell              reaching the desktop shell (as for a service account)
//     NoSpooler                   listing the printers, as with the Print Spooler service stopped
//   ORV_STANDIN_PROBE_LIMIT_MS  the bridge probe's limit in place of ten minutes
// Only the stand-in installer is built with this file; the shipped one has
// no such switch.
#include <windows.h>

#include <cwchar>
#include <memory>
#include <string>
#include <string_view>

#include "../SpoolerFaults.h"
#include "state/AppState.h"
#include "testing/ImportHook.h"

namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t value[256] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, value, 256);
    return n > 0 && n < 256 ? std::wstring(value, n) : std::wstring();
}

bool Listed(const std::wstring& list, const wchar_t* name) {
    return (L" " + list + L" ").find(L" " + std::wstring(name) + L" ") != std::wstring::npos;
}

bool NamesTheBridge(const wchar_t* text) {
    if (!text) return false;
    std::wstring lower = text;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    return lower.find(L"bridge64.exe") != std::wstring::npos;
}

// The system's own: a call through the program's import would come back here.
using CreateProcessFn = BOOL(WINAPI*)(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID,
                                      LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION);
const CreateProcessFn g_createProcess = reinterpret_cast<CreateProcessFn>(
    reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CreateProcessW")));

BOOL WINAPI RefusingCreateProcess(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES process,
                                  LPSECURITY_ATTRIBUTES thread, BOOL inherit, DWORD flags, LPVOID environment,
                                  LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info) {
    if (NamesTheBridge(application) || NamesTheBridge(commandLine)) {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    return g_createProcess(application, commandLine, process, thread, inherit, flags, environment, directory, startup, info);
}

using GetProcAddressFn = FARPROC(WINAPI*)(HMODULE, LPCSTR);
const GetProcAddressFn g_getProcAddress = reinterpret_cast<GetProcAddressFn>(
    reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetProcAddress")));

// The calls GetProcAddress does not find for the program: set once, before it runs.
bool g_hideDllDirectories = false, g_hideComObjects = false;

FARPROC WINAPI GetProcAddressHiding(HMODULE module, LPCSTR name) {
    // A name, not an ordinal (those fit in the low word).
    if (reinterpret_cast<ULONG_PTR>(name) > 0xFFFF) {
        const std::string_view call = name;
        if ((g_hideDllDirectories && call == "SetDefaultDllDirectories") || (g_hideComObjects && call == "CoCreateInstance")) {
            ::SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
    }
    return g_getProcAddress(module, name);
}

#ifdef _WIN64
extern "C" void* orv_imp_EnumPrintersW __asm__("__imp_EnumPrintersW");
#else
extern "C" void* orv_imp_EnumPrintersW __asm__("__imp__EnumPrintersW@28");
#endif

// What the spooler's client library answers while the service is stopped.
BOOL WINAPI SpoolerStopped(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD) {
    ::SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return FALSE;
}

struct TFaults {
    std::unique_ptr<spoolerfaults::TSettingsFaults> settings;
    std::unique_ptr<testenv::ImportHook> bridge, hiding, spooler;
};

// Installed before the program's own code runs, for the whole run.
const TFaults g_faults = [] {
    TFaults faults;
    const std::wstring list = Env(L"ORV_STANDIN_FAULTS");
    if (Listed(list, L"SetPrinter") || Listed(list, L"SetDefaultPrinter"))
        faults.settings = std::make_unique<spoolerfaults::TSettingsFaults>(Listed(list, L"SetPrinter"),
                                                                           Listed(list, L"SetDefaultPrinter"));
    if (Listed(list, L"StartBridge"))
        faults.bridge = std::make_unique<testenv::ImportHook>(::GetModuleHandleW(nullptr), "kernel32.dll", "CreateProcessW",
                                                              reinterpret_cast<const void*>(&RefusingCreateProcess));
    g_hideDllDirectories = Listed(list, L"NoDllDirectories");
    g_hideComObjects = Listed(list, L"NoDesktopShell");
    if (g_hideDllDirectories || g_hideComObjects)
        faults.hiding = std::make_unique<testenv::ImportHook>(::GetModuleHandleW(nullptr), "kernel32.dll", "GetProcAddress",
                                                              reinterpret_cast<const void*>(&GetProcAddressHiding));
    if (Listed(list, L"NoSpooler"))
        faults.spooler = std::make_unique<testenv::ImportHook>(&orv_imp_EnumPrintersW,
                                                               reinterpret_cast<const void*>(&SpoolerStopped));
    const std::wstring limit = Env(L"ORV_STANDIN_PROBE_LIMIT_MS");
    if (!limit.empty()) g_dwBridgeProbeLimitMs = static_cast<DWORD>(std::wcstoul(limit.c_str(), nullptr, 10));
    return faults;
}();

}  // namespace
