// Printer names, print jobs and the default printer.
#include "system/PrinterList.h"

#include <windows.h>
#include <winspool.h>

#include <cwchar>

#include "core/DeviceId.h"
#include "core/JobStatus.h"
#include "system/PrinterQueues.h"
#include "win/Spooler.h"

namespace {

// Asks at level 4, which carries little more than the names. A failed call and an empty answer
// both give an empty list. The names are copied because the records point into `bytes`, which ends
// with this function.
std::vector<std::wstring> PrinterNames(DWORD flags) {
    DWORD count = 0;
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) {
        return ::EnumPrintersW(flags, nullptr, 4, b, n, needed, &count);
    });
    std::vector<std::wstring> names;
    if (!bytes || bytes->empty()) return names;
    const auto* p = reinterpret_cast<const PRINTER_INFO_4W*>(bytes->data());
    for (DWORD i = 0; i < count; ++i)
        if (p[i].pPrinterName) names.emplace_back(p[i].pPrinterName);
    return names;
}

// " on " ends a name only before the queue's own port.
std::wstring ListName(const std::wstring& name, const std::wstring& port) {
    return name.find(L" on ") == std::wstring::npos ? name : core::QueueNameWithoutPort(name, port);
}
std::wstring ListName(const std::wstring& name) {
    // The port costs another spooler call, so it is read only for a name that contains " on ";
    // other names come back unchanged.
    return name.find(L" on ") == std::wstring::npos ? name : ListName(name, GetPrinterPort(name));
}

}  // namespace

std::vector<std::wstring> EnumPrinterNames() { return PrinterNames(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS); }

// Local names are shortened with the port the caller supplies; a connection's port is looked up
// only when its name needs it. Local queues come first, then connections.
std::vector<std::wstring> PrinterListOf(const std::vector<TLocalQueue>& local) {
    std::vector<std::wstring> names;
    for (const TLocalQueue& q : local) names.push_back(ListName(q.name, q.port));
    for (const std::wstring& connection : PrinterNames(PRINTER_ENUM_CONNECTIONS)) names.push_back(ListName(connection));
    return names;
}

int GetPrinterList(std::vector<std::wstring>* list) {
    if (!list) return -1;
    const std::vector<std::wstring> names = EnumPrinterNames();
    if (names.empty()) return -1;
    const std::wstring defaultName = DefaultPrinterName();
    int index = -1;
    list->clear();
    for (const auto& n : names) {
        // Compared on the spooler's full name, before ListName can shorten it, and ignoring case.
        // The size before the push is this name's position: a default that comes third finds two
        // entries and gives index 2.
        if (index < 0 && !defaultName.empty() && ::CompareStringOrdinal(n.c_str(), -1, defaultName.c_str(), -1, TRUE) == CSTR_EQUAL)
            index = static_cast<int>(list->size());
        list->push_back(ListName(n));
    }
    return index;
}

std::wstring DefaultPrinterName() {
    std::wstring name;
    GetDefaultPrinterName(name);  // empty on failure; the last error stays the spooler's
    return name;
}

int GetPrinterJobs(const std::wstring& queueName, std::vector<std::wstring>* list, const std::wstring& prefix) {
    win::PrinterHandle h = win::OpenPrinterHandle(queueName.c_str());
    if (!h) return 0;
    DWORD count = 0;
    // Asks for at most 1000 jobs from the head of the queue, so the result never exceeds 1000.
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) {
        return ::EnumJobsW(h.get(), 0, 1000, 1, b, n, needed, &count);
    });
    if (!bytes) return 0;
    // An empty buffer holds no records, so the loop below must not run.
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
    // Sized by asking, in characters: any name the spooler holds comes back whole.
    const auto bytes = win::SpoolerBytes([](BYTE* b, DWORD n, DWORD* needed) {
        // This call counts characters while SpoolerBytes counts bytes: 12 characters needed are
        // reported as 24 bytes.
        DWORD chars = n / sizeof(wchar_t);
        const BOOL ok = ::GetDefaultPrinterW(reinterpret_cast<wchar_t*>(b), &chars);
        *needed = chars * sizeof(wchar_t);
        return ok;
    });
    // Callers tell "no default printer" (ERROR_FILE_NOT_FOUND) from other failures by the last error.
    if (!bytes) return false;
    if (!bytes->empty()) {
        const auto* text = reinterpret_cast<const wchar_t*>(bytes->data());
        // Stops at the terminator, which must not become part of the name, and never reads past
        // the buffer.
        name.assign(text, wcsnlen(text, bytes->size() / sizeof(wchar_t)));
    }
    return true;
}

bool SetDefaultPrinterName(const std::wstring& name) { return ::SetDefaultPrinterW(name.c_str()) != FALSE; }
