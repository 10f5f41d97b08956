// Spooler queries and queue configuration over winspool.
#include "system/PrinterQueues.h"

#include <winspool.h>

#include <algorithm>

#include "win/Spooler.h"

namespace {

// The spooler leaves unset strings null, and a std::wstring must not be built from a null pointer.
std::wstring Text(const wchar_t* s) { return s ? s : L""; }

// The whole devmode: its public part and the driver's private part.
std::vector<BYTE> DevModeBytes(const DEVMODEW* dm) {
    if (!dm) return {};
    const BYTE* b = reinterpret_cast<const BYTE*>(dm);
    // The private part follows the public one directly, so a dmSize of 220 with a dmDriverExtra of
    // 1000 copies 1220 bytes. Copying sizeof(DEVMODEW) instead would lose the driver's own
    // settings.
    return std::vector<BYTE>(b, b + dm->dmSize + dm->dmDriverExtra);
}

// Copies the strings and the devmode themselves, since the record only points at them inside the
// spooler's buffer. The security descriptor is the one level-2 member that is not taken over.
TPrinterInfo2 CopyInfo2(const PRINTER_INFO_2W& p) {
    TPrinterInfo2 i;
    i.ServerName = Text(p.pServerName);
    i.PrinterName = Text(p.pPrinterName);
    i.ShareName = Text(p.pShareName);
    i.PortName = Text(p.pPortName);
    i.DriverName = Text(p.pDriverName);
    i.Comment = Text(p.pComment);
    i.Location = Text(p.pLocation);
    i.SepFile = Text(p.pSepFile);
    i.PrintProcessor = Text(p.pPrintProcessor);
    i.Datatype = Text(p.pDatatype);
    i.Parameters = Text(p.pParameters);
    i.DevMode = DevModeBytes(p.pDevMode);
    i.Attributes = p.Attributes;
    i.Priority = p.Priority;
    i.DefaultPriority = p.DefaultPriority;
    i.StartTime = p.StartTime;
    i.UntilTime = p.UntilTime;
    i.Status = p.Status;
    i.cJobs = p.cJobs;
    i.AveragePPM = p.AveragePPM;
    return i;
}

// Local queues at level 2, in the spooler's order.
std::optional<std::vector<BYTE>> EnumLocalPrinters2(DWORD& count) {
    // `count` is filled by the enumeration itself and means something only when bytes come back.
    return win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) {
        return ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, n, needed, &count);
    });
}

// The level decides the record's layout, so the caller must read the bytes as the matching
// PRINTER_INFO type: 2 with PRINTER_INFO_2W, 5 with PRINTER_INFO_5W.
std::optional<std::vector<BYTE>> GetPrinterLevel(HANDLE h, DWORD level) {
    return win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) { return ::GetPrinterW(h, level, b, n, needed); });
}

template <typename T>
const T* As(const std::vector<BYTE>& bytes) {
    // A buffer too short for the fixed part of the record gives null. The result points into
    // `bytes` and must not outlive it.
    return bytes.size() >= sizeof(T) ? reinterpret_cast<const T*>(bytes.data()) : nullptr;
}

// True when an entry of a spooler enumeration, read as records of type T, matches.
template <typename T, typename Enumerate, typename Match>
bool AnyEntry(Enumerate enumerate, Match match) {
    DWORD count = 0;
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) { return enumerate(b, n, needed, &count); });
    // A failed enumeration also counts as no match, so callers cannot tell "not there" from "could
    // not be listed".
    if (!bytes || bytes->empty()) return false;
    const T* entries = reinterpret_cast<const T*>(bytes->data());
    return std::any_of(entries, entries + count, match);
}

// Case-insensitive as the spooler compares queue and driver names.
bool SameName(const std::wstring& a, const wchar_t* b) {
    return b && ::CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

// The shared sequence of SetPrinterOnline and SetPrinterPort: reopen the
// queue for full access with its own devmode, change the level-2 record and
// write it back whole.
template <typename Change>
bool ChangePrinter(const std::wstring& name, Change change) {
    // Declared outside the block because `defaults` points into it when the queue is opened the
    // second time.
    std::vector<BYTE> devMode;
    {
        // The first handle serves only to read the devmode and is closed at the end of this block,
        // before the queue is reopened with full access.
        win::PrinterHandle h = win::OpenPrinterHandle(name.c_str());
        if (!h) return false;
        const auto bytes = GetPrinterLevel(h.get(), 2);
        const auto* p = bytes ? As<PRINTER_INFO_2W>(*bytes) : nullptr;
        if (!p) return false;
        devMode = DevModeBytes(p->pDevMode);
    }
    wchar_t raw[] = L"RAW";
    PRINTER_DEFAULTSW defaults{raw, devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devMode.data()),
                               PRINTER_ALL_ACCESS};
    win::PrinterHandle h = win::OpenPrinterHandle(name.c_str(), &defaults);
    if (!h) return false;
    // Read again through the new handle, so the record that is changed and written back is the
    // current one. Its pointers lead into `bytes`, which therefore has to live until SetPrinterW
    // returns.
    auto bytes = GetPrinterLevel(h.get(), 2);
    if (!bytes || bytes->size() < sizeof(PRINTER_INFO_2W)) return false;
    auto* p = reinterpret_cast<PRINTER_INFO_2W*>(bytes->data());
    // `change` may put its own pointers into the record; what they point at must stay alive until
    // the write below is done.
    change(*p);
    return ::SetPrinterW(h.get(), 2, bytes->data(), 0) != FALSE;
}

}  // namespace

bool PrinterExists(const std::wstring& name) {
    return AnyEntry<PRINTER_INFO_2W>(
        [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
            return ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, n, needed, count);
        },
        [&](const PRINTER_INFO_2W& i) { return SameName(name, i.pPrinterName); });
}

TQueueDrivers LocalQueueDrivers() {
    TQueueDrivers drivers;
    DWORD count = 0;
    const auto bytes = EnumLocalPrinters2(count);
    // Makes sure the buffer really holds `count` records before they are read. On failure the map
    // is empty, just as it is without any queues.
    if (!bytes || bytes->size() < count * sizeof(PRINTER_INFO_2W)) return drivers;
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(bytes->data());
    for (DWORD i = 0; i < count; ++i)
        if (p[i].pPrinterName) drivers[p[i].pPrinterName] = p[i].pDriverName ? p[i].pDriverName : L"";
    return drivers;
}

bool PrinterDriverExists(const std::wstring& driverName) {
    return AnyEntry<DRIVER_INFO_1W>(
        [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
            return ::EnumPrinterDriversW(nullptr, nullptr, 1, b, n, needed, count);
        },
        [&](const DRIVER_INFO_1W& i) { return SameName(driverName, i.pName); });
}

bool PortExists(const std::wstring& portName) {
    if (portName.empty()) return false;  // no port has no name; the spooler is not asked
    return AnyEntry<PORT_INFO_2W>(
        [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) { return ::EnumPortsW(nullptr, 2, b, n, needed, count); },
        [&](const PORT_INFO_2W& i) { return i.pPortName && portName == i.pPortName; });
}

// The last error is cleared first, so that after an empty result the caller does not take an older
// error for one from this call.
std::wstring GetPrinterPort(const std::wstring& name) {
    ::SetLastError(ERROR_SUCCESS);
    if (name.empty()) return {};
    win::PrinterHandle h = win::OpenPrinterHandle(name.c_str());
    if (!h) return {};
    // Level 5 already carries the port and the attributes, so the larger level-2 record is not
    // needed.
    const auto bytes = GetPrinterLevel(h.get(), 5);
    const auto* p = bytes ? As<PRINTER_INFO_5W>(*bytes) : nullptr;
    return p ? Text(p->pPortName) : std::wstring();
}

std::optional<TPrinterInfo2> ReadPrinterInfo2(const std::wstring& name) {
    win::PrinterHandle h = win::OpenPrinterHandle(name.c_str());
    if (!h) return std::nullopt;
    const auto bytes = GetPrinterLevel(h.get(), 2);
    const auto* p = bytes ? As<PRINTER_INFO_2W>(*bytes) : nullptr;
    if (!p) return std::nullopt;
    // The copy is made while `bytes` is still alive; the returned record owns all its data.
    return CopyInfo2(*p);
}

// Empty both when the queue cannot be read and when its record names no driver.
std::wstring GetPrinterDriverName(const std::wstring& name) {
    const auto info = ReadPrinterInfo2(name);
    return info ? info->DriverName : std::wstring();
}

bool GetPrinterOnline(const std::wstring& name, bool& online) {
    win::PrinterHandle h = win::OpenPrinterHandle(name.c_str());
    if (!h) return false;
    const auto bytes = GetPrinterLevel(h.get(), 5);
    const auto* p = bytes ? As<PRINTER_INFO_5W>(*bytes) : nullptr;
    // On failure `online` keeps the value the caller gave it.
    if (!p) return false;
    online = (p->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) == 0;
    return true;
}

bool SetPrinterOnline(const std::wstring& name, bool online) {
    // Clearing or setting the one bit keeps the other attributes: a local queue that is offline
    // has 0x440 and goes to 0x40 when it is put online.
    return ChangePrinter(name, [&](PRINTER_INFO_2W& p) {
        if (online)
            p.Attributes &= ~DWORD{PRINTER_ATTRIBUTE_WORK_OFFLINE};
        else
            p.Attributes |= PRINTER_ATTRIBUTE_WORK_OFFLINE;
        p.Status |= PRINTER_STATUS_NOT_AVAILABLE;
    });
}

bool SetPrinterPort(const std::wstring& name, const std::wstring& port) {
    if (port.empty()) return false;
    // The record wants a pointer to writable text, so the port is copied. The copy lives until
    // ChangePrinter has returned, and so through the write.
    std::wstring newPort = port;
    return ChangePrinter(name, [&](PRINTER_INFO_2W& p) { p.pPortName = newPort.data(); });
}

DEVMODEW DefaultQueueDevMode(const std::wstring& queueName) {
    static_assert(sizeof(DEVMODEW) == 220, "the public devmode without a private part");
    // dmFields tells a driver which members to heed. Whoever adds a setting here has to add its
    // DM_ flag as well and adjust the asserted value below.
    constexpr DWORD fields = DM_ORIENTATION | DM_PAPERSIZE | DM_NUP | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY |
                             DM_COLOR | DM_TTOPTION | DM_COLLATE | DM_FORMNAME | DM_ICMMETHOD | DM_ICMINTENT |
                             DM_DITHERTYPE;
    static_assert(fields == 0x0581CF43);
    // Zeroing the whole structure also terminates dmDeviceName, because std::wstring::copy writes
    // no terminator.
    DEVMODEW dm{};
    queueName.copy(dm.dmDeviceName, CCHDEVICENAME - 1);  // at most 31 characters, zero-terminated
    dm.dmSpecVersion = 0x0401;
    dm.dmDriverVersion = 0x0100;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = 0;
    dm.dmFields = fields;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    // Paper sizes are in tenths of a millimetre: 2970 by 2100 is 297 by 210 mm, which is A4.
    dm.dmPaperLength = 2970;
    dm.dmPaperWidth = 2100;
    dm.dmScale = 100;
    dm.dmCopies = 1;
    dm.dmDefaultSource = DMBIN_FORMSOURCE;
    dm.dmPrintQuality = 180;
    dm.dmColor = DMCOLOR_MONOCHROME;
    dm.dmDuplex = DMDUP_SIMPLEX;
    dm.dmYResolution = 180;
    dm.dmTTOption = DMTT_DOWNLOAD;
    dm.dmCollate = DMCOLLATE_TRUE;
    wcscpy(dm.dmFormName, L"A4");
    dm.dmNup = DMNUP_SYSTEM;
    dm.dmICMMethod = DMICMMETHOD_NONE;
    dm.dmICMIntent = DMICM_CONTRAST;
    dm.dmMediaType = DMMEDIA_STANDARD;
    dm.dmDitherType = 0xFFFFFFFF;
    return dm;
}

bool AddPrinterQueue(const std::wstring& driverName, const std::wstring& queueName) {
    if (driverName.empty() || queueName.empty()) return false;
    // PRINTER_INFO_2W takes non-const pointers, hence the writable copies. They, the arrays and
    // the devmode are all locals that must last until AddPrinterW has returned.
    std::wstring queue = queueName, driver = driverName;
    wchar_t empty[] = L"", port[] = L"LPT1:", processor[] = L"WinPrint", raw[] = L"RAW";
    DEVMODEW dm = DefaultQueueDevMode(queueName);
    PRINTER_INFO_2W p{};
    p.pPrinterName = queue.data();
    p.pShareName = empty;
    p.pPortName = port;
    p.pDriverName = driver.data();
    p.pComment = empty;
    p.pLocation = empty;
    p.pDevMode = &dm;
    p.pSepFile = empty;
    p.pPrintProcessor = processor;
    p.pDatatype = raw;
    p.pParameters = empty;
    p.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    p.Priority = 1;
    // AddPrinterW returns an open handle to the new queue, or null on failure. The wrapper closes
    // it on return; the queue itself stays.
    win::PrinterHandle h(::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&p)));
    return h.valid();
}

bool DeletePrinterQueue(const std::wstring& queueName) {
    // Deleting needs administrative access to the queue, which a handle opened without defaults
    // does not ask for.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    win::PrinterHandle h = win::OpenPrinterHandle(queueName.c_str(), &all);
    return h && ::DeletePrinter(h.get());
}

// The return value tells only whether the listing worked; whether the queue was found is told by
// `info`. Both outputs are reset first, so nothing from an earlier call remains on any path.
bool FindPrinterInfo(const std::wstring& name, std::optional<TPrinterInfo2>& info, bool& driverShared) {
    info.reset();
    driverShared = false;
    DWORD count = 0;
    const auto bytes = EnumLocalPrinters2(count);
    if (!bytes) return false;
    if (bytes->empty()) return true;
    const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(bytes->data());
    const auto* end = p + count;
    const auto* found = std::find_if(p, end, [&](const PRINTER_INFO_2W& i) { return i.pPrinterName && name == i.pPrinterName; });
    if (found == end) return true;
    info = CopyInfo2(*found);
    const std::wstring driver = Text(found->pDriverName);
    // The count includes the found queue itself, so sharing starts at two: a driver used by this
    // queue alone gives 1 and false, one used by another queue as well gives 2 and true.
    driverShared = std::count_if(p, end, [&](const PRINTER_INFO_2W& i) { return driver == Text(i.pDriverName); }) > 1;
    return true;
}
