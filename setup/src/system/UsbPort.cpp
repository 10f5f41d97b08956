// Attached USB printers through DER_ER.DLL, and the port a new queue can take.
#include "system/UsbPort.h"

#include <mutex>

#include "core/DeviceId.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/Restart.h"
#include "win/Process.h"
#include "win/Text.h"

namespace {

constexpr wchar_t kDerEr[] = L"DER_ER.DLL";
constexpr int kBufferSize = 512;

// The code comes in as an argument, so a caller can save it before another system call changes the
// thread's last error.
[[noreturn]] void BindFailed(DWORD code, const std::wstring& what) {
    throw core::EOSError(code, what + L": " + win::systemErrorText(code));
}

// A zero-terminated ANSI buffer filled by the library, read within its bounds.
std::wstring FromBuffer(const char* buffer) {
    // strnlen stops after 512 bytes, so a buffer left without a terminator is not read past its
    // end.
    return win::fromAnsi(std::string_view(buffer, strnlen(buffer, kBufferSize)));
}

}  // namespace

TDerErCalls LoadDerErFrom(const std::vector<std::wstring>& folders) {
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        // "C:\App" gets a backslash before the file name, while "C:\" already ends in one.
        const bool separated = folder.back() == L'\\' || folder.back() == L'/';
        const std::wstring path = folder + (separated ? L"" : L"\\") + kDerEr;
        // Only a file that is not found here sends the search on to the next folder. One that is
        // found but cannot be loaded, or lacks a call, ends the search with an exception.
        if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        // Its own imports are looked for beside it and in the system folders.
        HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!module) BindFailed(::GetLastError(), path);
        TDerErCalls calls;
        calls.module = module;
        calls.USBPrintRefresh = win::GetProc<decltype(calls.USBPrintRefresh)>(module, "USBPrintRefresh");
        calls.GetUSBHWID = win::GetProc<decltype(calls.GetUSBHWID)>(module, "GetUSBHWID");
        if (!calls.USBPrintRefresh || !calls.GetUSBHWID) {
            // Saved before FreeLibrary, which may change the last error.
            const DWORD error = ::GetLastError();
            ::FreeLibrary(module);
            BindFailed(error, path + (calls.USBPrintRefresh ? L" -> GetUSBHWID" : L" -> USBPrintRefresh"));
        }
        return calls;
    }
    BindFailed(ERROR_MOD_NOT_FOUND, kDerEr);
}

namespace {

std::mutex g_derErLock;
std::wstring g_derErFolder;  // empty: the program's folder
TDerErCalls g_derEr;

}  // namespace

void SetDerErFolder(const std::wstring& folder) {
    const std::lock_guard<std::mutex> guard(g_derErLock);
    // This counts from the next binding on; a library already bound stays in use until
    // UnloadDerEr.
    g_derErFolder = folder;
}

const TDerErCalls& DerEr() {
    const std::lock_guard<std::mutex> guard(g_derErLock);
    // A set pointer marks a complete binding: LoadDerErFrom returns only with both calls found,
    // and when it throws, g_derEr stays empty.
    if (!g_derEr.USBPrintRefresh)
        g_derEr = LoadDerErFrom({g_derErFolder.empty() ? win::ProgramFolder() : g_derErFolder, win::SystemDirectory()});
    return g_derEr;
}

void UnloadDerEr() {
    const std::lock_guard<std::mutex> guard(g_derErLock);
    if (g_derEr.module) ::FreeLibrary(g_derEr.module);
    g_derEr = {};
}

std::vector<TAttachedUsbPrinter> AttachedUsbPrinters() {
    const TDerErCalls& derEr = DerEr();
    std::vector<TAttachedUsbPrinter> printers;
    const int count = derEr.USBPrintRefresh();
    for (int i = 0; i < count; ++i) {
        // Zeroed anew for each printer, so a buffer the library leaves untouched reads as empty
        // text and not as the previous printer's.
        char port[kBufferSize] = {};
        char deviceId[kBufferSize] = {};
        derEr.GetUSBHWID(i, port, kBufferSize, deviceId, kBufferSize);
        printers.push_back({FromBuffer(port).substr(0, 255), core::DescribeUsbPrinter(FromBuffer(deviceId), i)});
    }
    return printers;
}

std::wstring GetOnlineUSBPortForNotInstallDriver(const std::wstring& model, const std::wstring& hardwareId) {
    for (const auto& attached : AttachedUsbPrinters()) {
        if (!core::UsbPrinterMatches(attached.Printer, model, hardwareId)) continue;
        bool used = false;
        for (const auto& queue : EnumPrinterNames()) {
            if (GetPrinterPort(queue) == attached.Port) {
                used = true;
                break;
            }
        }
        // A taken port leads on to the next attached printer: with two matching ones on USB001 and
        // USB002 and a queue on USB001, the answer is USB002.
        if (!used) return attached.Port;
    }
    return {};
}
