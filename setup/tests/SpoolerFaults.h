// Spooler calls a test makes fail, for the steps of an install that change a
// queue. The program loads the spooler when it first calls it, so its
// functions are reached through import pointers of the program's own
// (__imp_<name>), which no import table lists: the hooks replace those.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "testing/ImportHook.h"
#include "system/PrinterList.h"

#ifdef _WIN64
extern "C" void* orv_imp_SetPrinterW __asm__("__imp_SetPrinterW");
extern "C" void* orv_imp_SetDefaultPrinterW __asm__("__imp_SetDefaultPrinterW");
extern "C" void* orv_imp_EnumJobsW __asm__("__imp_EnumJobsW");
extern "C" void* orv_imp_DocumentPropertiesW __asm__("__imp_DocumentPropertiesW");
#else
extern "C" void* orv_imp_SetPrinterW __asm__("__imp__SetPrinterW@16");
extern "C" void* orv_imp_SetDefaultPrinterW __asm__("__imp__SetDefaultPrinterW@4");
extern "C" void* orv_imp_EnumJobsW __asm__("__imp__EnumJobsW@32");
extern "C" void* orv_imp_DocumentPropertiesW __asm__("__imp__DocumentPropertiesW@24");
#endif

namespace spoolerfaults {

// For as long as it lives: writing a queue's whole record (level 2) and
// setting the default printer fail as asked (access denied, invalid printer
// name), or pass to the spooler. Records the default printer at the time of
// each record write. One at a time in a process.
class TSettingsFaults {
public:
    TSettingsFaults(bool writeFails, bool defaultFails)
        : m_spooler(::LoadLibraryW(L"winspool.drv")),
          m_setPrinter(&orv_imp_SetPrinterW, reinterpret_cast<const void*>(&SetPrinter)),
          m_setDefault(&orv_imp_SetDefaultPrinterW, reinterpret_cast<const void*>(&SetDefault)) {
        State() = {};
        State().writeFails = writeFails;
        State().defaultFails = defaultFails;
        State().realSetPrinter = reinterpret_cast<SetPrinterFn>(reinterpret_cast<void*>(::GetProcAddress(m_spooler, "SetPrinterW")));
        State().realSetDefault = reinterpret_cast<SetDefaultFn>(reinterpret_cast<void*>(::GetProcAddress(m_spooler, "SetDefaultPrinterW")));
    }
    ~TSettingsFaults() { ::FreeLibrary(m_spooler); }
    TSettingsFaults(const TSettingsFaults&) = delete;
    TSettingsFaults& operator=(const TSettingsFaults&) = delete;

    [[nodiscard]] bool Installed() const { return m_setPrinter.installed() && m_setDefault.installed(); }
    // Record writes seen, and the default printer's name before the last one.
    [[nodiscard]] int WritesSeen() const { return State().writes; }
    [[nodiscard]] std::wstring DefaultWhenWritten() const { return State().defaultWhenWritten; }

private:
    using SetPrinterFn = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD);
    using SetDefaultFn = BOOL(WINAPI*)(LPCWSTR);
    struct TState {
        bool writeFails = false, defaultFails = false;
        SetPrinterFn realSetPrinter = nullptr;
        SetDefaultFn realSetDefault = nullptr;
        int writes = 0;
        std::wstring defaultWhenWritten;
    };
    static TState& State() {
        static TState state;
        return state;
    }
    static BOOL WINAPI SetPrinter(HANDLE printer, DWORD level, LPBYTE data, DWORD command) {
        TState& s = State();
        if (level == 2 && command == 0) {
            ++s.writes;
            s.defaultWhenWritten.clear();
            GetDefaultPrinterName(s.defaultWhenWritten);
            if (s.writeFails) {
                ::SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
        }
        return s.realSetPrinter(printer, level, data, command);
    }
    static BOOL WINAPI SetDefault(LPCWSTR name) {
        TState& s = State();
        if (s.defaultFails) {
            ::SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        return s.realSetDefault(name);
    }

    HMODULE m_spooler;
    testenv::ImportHook m_setPrinter, m_setDefault;
};

// For as long as it lives, every queue lists one print job in progress, as a
// queue that prints does (Wine's spooler lists no job while one is written).
class TOneJobListed {
public:
    TOneJobListed() : m_hook(&orv_imp_EnumJobsW, reinterpret_cast<const void*>(&EnumJobs)) {}
    [[nodiscard]] bool Installed() const { return m_hook.installed(); }

private:
    static BOOL WINAPI EnumJobs(HANDLE, DWORD first, DWORD, DWORD level, LPBYTE jobs, DWORD size, LPDWORD needed,
                                LPDWORD returned) {
        *returned = 0;
        if (level != 1 || first > 0) return TRUE;
        static wchar_t document[] = L"Orvandel page in progress";
        *needed = sizeof(JOB_INFO_1W);
        if (!jobs || size < sizeof(JOB_INFO_1W)) {
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        JOB_INFO_1W job{};
        job.JobId = 1;
        job.pDocument = document;
        job.Status = JOB_STATUS_PRINTING;
        std::memcpy(jobs, &job, sizeof job);
        *returned = 1;
        return TRUE;
    }
    testenv::ImportHook m_hook;
};

// For as long as it lives, a queue's driver gives its document settings (a
// plain record with the form A4), or gives none.
class TDocumentSettings {
public:
    explicit TDocumentSettings(bool given)
        : m_hook(&orv_imp_DocumentPropertiesW, given ? reinterpret_cast<const void*>(&Given)
                                                     : reinterpret_cast<const void*>(&NoneGiven)) {}
    [[nodiscard]] bool Installed() const { return m_hook.installed(); }

private:
    static LONG WINAPI Given(HWND, HANDLE, LPWSTR device, PDEVMODEW out, PDEVMODEW, DWORD mode) {
        if (mode == 0) return sizeof(DEVMODEW);
        if (!out || !(mode & DM_OUT_BUFFER)) return IDOK;
        DEVMODEW dm{};
        if (device) wcsncpy(dm.dmDeviceName, device, CCHDEVICENAME - 1);
        dm.dmSpecVersion = DM_SPECVERSION;
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_FORMNAME | DM_PAPERSIZE;
        dm.dmPaperSize = DMPAPER_A4;
        wcscpy(dm.dmFormName, L"A4");
        std::memcpy(out, &dm, sizeof dm);
        return IDOK;
    }
    static LONG WINAPI NoneGiven(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD) { return -1; }
    testenv::ImportHook m_hook;
};

}  // namespace spoolerfaults
