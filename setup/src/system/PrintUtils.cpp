// Printer names, print jobs and the default printer.
#include "PrintUtils.h"

#include <windows.h>
#include <winspool.h>

#include "MyUtils.h"
#include "core/JobStatus.h"
#include "win/Spooler.h"
#include "win/Text.h"

std::vector<std::wstring> EnumPrinterNames() {
    DWORD count = 0;
    // The lambda also sets count, which is therefore valid only together with the bytes returned
    // here.
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) {
        return ::EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, b, n, needed, &count);
    });
    std::vector<std::wstring> names;
    if (!bytes || bytes->empty()) return names;
    // The names are pointers into the same bytes, so each is copied out while the buffer is alive.
    const auto* p = reinterpret_cast<const PRINTER_INFO_4W*>(bytes->data());
    for (DWORD i = 0; i < count; ++i)
        if (p[i].pPrinterName) names.emplace_back(p[i].pPrinterName);
    return names;
}

// Fills the list with display names and returns the default printer's index in it. -1 means no
// list, no printers, or a default that is missing or not among them; in the first two cases
// nothing is cleared.
int GetPrinterList(std::vector<std::wstring>* list) {
    if (!list) return -1;
    const std::vector<std::wstring> names = EnumPrinterNames();
    if (names.empty()) return -1;
    const std::wstring defaultName = DefaultPrinterName();
    int index = -1;
    list->clear();
    for (const auto& n : names) {
        // Compared with the full name, before it is shortened below. The list's size before the
        // push is the index this name will get.
        if (index < 0 && !defaultName.empty() && ::CompareStringOrdinal(n.c_str(), -1, defaultName.c_str(), -1, TRUE) == CSTR_EQUAL)
            index = static_cast<int>(list->size());
        // "Office on PC1" is shown as "Office"; without " on " find gives npos and the whole name
        // stays.
        list->push_back(n.substr(0, n.find(L" on ")));
    }
    return index;
}

std::wstring DefaultPrinterName() {
    std::wstring name;
    // The default may change between the two calls: ask again while it grows.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // On the first pass size is 0 and no buffer is passed, so the call fails and reports the
        // length it needs.
        DWORD size = static_cast<DWORD>(name.size());
        if (::GetDefaultPrinterW(size ? name.data() : nullptr, &size)) {
            // The buffer has room for the terminator, which is cut off here: 7 characters for
            // "Office" become 6.
            name.resize(wcsnlen(name.c_str(), name.size()));
            return name;
        }
        // Only a request for a larger buffer is worth another try; other failures end the loop
        // with their error kept.
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= name.size()) break;
        name.assign(size, L'\0');
    }
    const DWORD error = ::GetLastError();
    name.clear();
    ::SetLastError(error);
    return name;
}

// Returns the number of jobs, at most 1000, and fills the list when one is given. A queue that
// cannot be opened or read gives 0, like an empty one, but leaves the list untouched.
int GetPrinterJobs(const std::wstring& queueName, std::vector<std::wstring>* list, const std::wstring& prefix) {
    win::PrinterHandle h = win::OpenPrinterHandle(queueName.c_str());
    if (!h) return 0;
    DWORD count = 0;
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) {
        return ::EnumJobsW(h.get(), 0, 1000, 1, b, n, needed, &count);
    });
    if (!bytes) return 0;
    // Without bytes there are no records to read, so the loop below must not run.
    if (bytes->empty()) count = 0;
    if (list) {
        list->clear();
        const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(bytes->data());
        for (DWORD i = 0; i < count; ++i)
            list->push_back(core::JobLine(prefix, jobs[i].pDocument ? jobs[i].pDocument : L"", jobs[i].Status));
    }
    return static_cast<int>(count);
}

bool GetDefaultPrinterName(std::wstring& name) {
    name.clear();
    char buffer[260] = {};
    BOOL ok = FALSE;
    DWORD error = ERROR_SUCCESS;
    {
        win::Library spooler = LoadSystemLibrary(L"winspool.drv");
        if (!spooler) return false;
        using Get = BOOL(WINAPI*)(LPSTR, LPDWORD);
        auto get = GetProc<Get>(spooler.get(), "GetDefaultPrinterA");
        if (!get) return false;
        DWORD size = sizeof buffer;
        ok = get(buffer, &size);
        // Saved inside the block, since unloading the library at its end could change the last
        // error.
        error = ::GetLastError();
    }
    // Callers tell "no default printer" from other failures by the last error.
    ::SetLastError(error);
    if (!ok) return false;
    name = win::fromAnsi(std::string_view(buffer, strnlen(buffer, sizeof buffer)));
    return true;
}

bool SetDefaultPrinterName(const std::wstring& name) {
    win::Library spooler = LoadSystemLibrary(L"winspool.drv");
    if (!spooler) return false;
    using Set = BOOL(WINAPI*)(LPCSTR);
    auto set = GetProc<Set>(spooler.get(), "SetDefaultPrinterA");
    if (!set) return false;
    const std::string ansi = win::toAnsi(name);
    // The library object is still in scope here, which keeps the function's code loaded during the
    // call.
    return set(ansi.c_str()) != FALSE;
}
