// The floor of an offline install: the system calls an install of one
// entry makes, in the same order, with nothing of the installer around them
// (no package reading, no checks, no questions, no record). The install
// benchmark times it beside setup.exe. It writes a step log in the
// installer's format, so the same steps can be compared.
//
//   install_floor DRIVER_DIR STAGING_DIR INF PRINTER HWID PORT DEVSETUP_DLL LOG [FORM] [/default]
//                 [/bridge:BRIDGE_EXE /dll64:DEVSETUP64_DLL]
//
// With /bridge: the probe goes through the 64-bit bridge, as a 32-bit
// installer's must on 64-bit Windows (an exchange file beside the bridge,
// the bridge started hidden and detached and waited for, its answer read
// back); the INF is still registered by the library in this process.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "win/Files.h"
#include "win/Handle.h"
#include "win/Process.h"
#include "win/Text.h"

namespace {

using RegistryInfFn = BOOL(WINAPI*)(LPCSTR, LPCSTR, LPSTR, DWORD);
using IsInlineDeviceExistFn = DWORD(WINAPI*)(HWND, LPCSTR, LPCSTR, DWORD);

FILE* g_log = nullptr;

// One line of the log, stamped as the installer stamps its lines.
void Log(const std::wstring& text) {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    std::fprintf(g_log, "%04u-%02u-%02u %02u:%02u:%02u.%03u  %s\r\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                 t.wSecond, t.wMilliseconds, win::toUtf8(text).c_str());
    std::fflush(g_log);
}

int Fail(const std::wstring& what) {
    const DWORD e = ::GetLastError();
    Log(what + L": " + std::to_wstring(e));
    Log(L"Exit code 1603.");
    return 1603;
}

std::string Ansi(const std::wstring& text) {
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 1, '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

// The value of an option `/name:value` among the arguments from `first`, or empty.
std::wstring Option(int argc, wchar_t** argv, int first, const std::wstring& name) {
    for (int i = first; i < argc; ++i)
        if (std::wstring arg = argv[i]; arg.rfind(name, 0) == 0) return arg.substr(name.size());
    return {};
}

// The probe through the bridge: its answer, or 1067 when it gave none.
DWORD ProbeThroughBridge(const std::wstring& bridge, const std::wstring& dll64, const std::wstring& hwid,
                         const std::wstring& inf) {
    const std::wstring folder = bridge.substr(0, bridge.find_last_of(L'\\'));
    wchar_t exchange[MAX_PATH + 1] = {};
    if (!::GetTempFileNameW(folder.c_str(), L"tmp", 0, exchange)) return 1067;
    ::WritePrivateProfileStringW(L"Data", L"Flag", L"4", exchange);
    std::wstring command = Quoted(bridge) + L" /Handle 0 /Dll " + Quoted(dll64) + L" /Inf " + Quoted(inf) +
                           L" /HWID " + hwid + L" /FindHWID " + Quoted(exchange);
    STARTUPINFOW si{sizeof si};
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    DWORD code = 1067;
    if (::CreateProcessW(bridge.c_str(), command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                         folder.c_str(), &si, &pi)) {
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        wchar_t answer[256] = {};
        ::GetPrivateProfileStringW(L"Data", L"Ret", L"1067", answer, 255, exchange);
        code = static_cast<DWORD>(std::wcstoull(answer, nullptr, 10));
    }
    ::DeleteFileW(exchange);
    return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 9) {
        std::fwprintf(
            stderr,
            L"usage: install_floor DRIVER_DIR STAGING_DIR INF PRINTER HWID PORT DEVSETUP_DLL LOG [FORM] [/default]"
            L" [/bridge:BRIDGE_EXE /dll64:DEVSETUP64_DLL]\n");
        return 2;
    }
    const std::wstring driverDir = argv[1], staging = argv[2], inf = argv[3], printer = argv[4], hwid = argv[5],
                       port = argv[6], dll = argv[7];
    const std::wstring form = argc > 9 && argv[9][0] != L'/' ? argv[9] : L"";
    bool setDefault = false;
    for (int i = 9; i < argc; ++i) setDefault = setDefault || std::wcscmp(argv[i], L"/default") == 0;
    const std::wstring bridge = Option(argc, argv, 9, L"/bridge:"), dll64 = Option(argc, argv, 9, L"/dll64:");
    g_log = _wfopen(argv[8], L"ab");
    if (!g_log) return 3;
    Log(L"Floor program started.");

    // The driver package staged and its INF registered.
    if (!win::ForceDirectories(staging) || !win::CopyTree(driverDir, staging)) return Fail(L"staging");
    const HMODULE lib = ::LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto registerInf =
        lib ? reinterpret_cast<RegistryInfFn>(reinterpret_cast<void*>(::GetProcAddress(lib, "DevSetup_RegistryInf")))
            : nullptr;
    const auto isInline = lib ? reinterpret_cast<IsInlineDeviceExistFn>(
                                    reinterpret_cast<void*>(::GetProcAddress(lib, "DevSetup_IsInlineDeviceExist")))
                              : nullptr;
    if (!registerInf || !isInline) return Fail(L"the device-install library");
    char registered[MAX_PATH + 1] = {};
    if (!registerInf(Ansi(staging + L"\\" + inf).c_str(), nullptr, registered, MAX_PATH))
        return Fail(L"INF registration");
    const std::wstring oemInf = win::fromAnsi(registered);
    Log(L"Driver package staged and registered: " + oemInf);

    // The probe: the printer is absent.
    const DWORD code = bridge.empty()
                           ? isInline(nullptr, Ansi(hwid).c_str(), Ansi(oemInf).c_str(), 4 /*non-interactive*/)
                           : ProbeThroughBridge(bridge, dll64, hwid, oemInf);
    Log(L"Probe: code " + std::to_wstring(code));

    // The queue made by the system printer UI.
    std::wstring command = Quoted(win::SystemDirectory() + L"\\rundll32.exe") + L" printui.dll,PrintUIEntry /if /b " +
                           Quoted(printer) + L" /f " + Quoted(oemInf) + L" /r " + Quoted(port) + L" /m " +
                           Quoted(printer) + L" /q";
    Log(L"Printer UI: " + command);
    STARTUPINFOW si{sizeof si};
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return Fail(L"the printer UI");
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    Log(L"The printer UI made the queue " + printer + L".");

    // The queue's settings, then the default printer.
    wchar_t raw[] = L"RAW";
    PRINTER_DEFAULTSW all{raw, nullptr, PRINTER_ALL_ACCESS};
    std::wstring name = printer;
    HANDLE h = nullptr;
    if (!::OpenPrinterW(name.data(), &h, &all)) return Fail(L"the queue");
    DWORD needed = 0;
    ::GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (!needed || !::GetPrinterW(h, 2, bytes.data(), needed, &needed)) return Fail(L"the queue's settings");
    auto& p = *reinterpret_cast<PRINTER_INFO_2W*>(bytes.data());
    std::vector<BYTE> devMode;
    if (!form.empty()) {
        const LONG size = ::DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
        if (size > 0) {
            devMode.assign(static_cast<size_t>(size), 0);
            auto* dm = reinterpret_cast<DEVMODEW*>(devMode.data());
            if (::DocumentPropertiesW(nullptr, h, name.data(), dm, nullptr, DM_OUT_BUFFER) == IDOK) {
                wmemset(dm->dmFormName, 0, CCHFORMNAME);
                form.copy(dm->dmFormName, CCHFORMNAME - 1);
                dm->dmFields = DM_FORMNAME;
                p.pDevMode = dm;
            }
        }
    }
    std::wstring portName = port, processor = L"WinPrint";
    p.Attributes &= ~DWORD{PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_RAW_ONLY};
    p.pPortName = portName.data();
    p.pPrintProcessor = processor.data();
    if (!::SetPrinterW(h, 2, bytes.data(), 0)) return Fail(L"the settings");
    ::ClosePrinter(h);
    Log(L"Settings of " + printer + L" written.");
    if (setDefault) {
        if (!::SetDefaultPrinterW(printer.c_str())) return Fail(L"the default printer");
        Log(L"Setting of " + printer + L": default printer.");
    }
    Log(L"Exit code 0.");
    std::fclose(g_log);
    return 0;
}
