// The /list listing: what the spooler holds and how each install entry
// stands against it.
#include "app/Listing.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "app/EntryState.h"
#include "engine/Removal.h"
#include "state/AppState.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/UsbPort.h"
#include "win/Files.h"
#include "win/Spooler.h"
#include "win/Text.h"

using nlohmann::json;

namespace {

// Gathers queues, ports, drivers and install entries into one JSON text, with the spooler's wide
// strings turned into UTF-8 by U8. Queues has to run before the entries, because it fills the
// snapshot that Entry hands to EntryStanding. A spooler enumeration that fails leaves its array
// empty, and the listing still comes out.
std::string U8(const wchar_t* text) { return text ? win::toUtf8(text) : std::string(); }
std::string U8(const std::wstring& text) { return win::toUtf8(text); }

// A spooler enumeration of records of type T.
template <typename T, typename Call>
std::vector<T> Enumerate(Call call, std::vector<BYTE>& storage) {
    DWORD count = 0;
    auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) { return call(b, n, needed, &count); });
    if (!bytes) return {};
    // The records point to strings inside this same buffer, so it has to outlive them: the caller
    // keeps it in `storage`. Moving the vector leaves its bytes at the same address.
    storage = std::move(*bytes);
    // Limits the count to whole records inside the buffer: 1000 bytes and records of 40 bytes
    // allow 25, even if the count says 30.
    const size_t fits = storage.size() / sizeof(T);
    const auto* records = reinterpret_cast<const T*>(storage.data());
    return std::vector<T>(records, records + std::min<size_t>(count, fits));
}

// The local queues; what the entries' standing needs of them goes to `snapshot` on the way.
json Queues(TQueueSnapshot& snapshot) {
    std::vector<TLocalQueue> local;
    std::wstring defaultPrinter;
    GetDefaultPrinterName(defaultPrinter);
    std::vector<BYTE> storage;
    json queues = json::array();
    for (const auto& p : Enumerate<PRINTER_INFO_2W>(
             [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
                 return ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, n, needed, count);
             },
             storage)) {
        const std::wstring name = p.pPrinterName ? p.pPrinterName : L"";
        // A queue without a name is still listed, with an empty one, but stays out of the
        // snapshot, whose drivers are keyed by name.
        if (p.pPrinterName) {
            snapshot.drivers[name] = p.pDriverName ? p.pDriverName : L"";
            local.push_back({name, p.pPortName ? p.pPortName : L""});
        }
        // The default printer is matched without regard to case. The test for an empty name keeps
        // a nameless queue from matching when there is no default printer.
        queues.push_back({{"name", U8(name)},
                          {"port", U8(p.pPortName)},
                          {"driver", U8(p.pDriverName)},
                          {"processor", U8(p.pPrintProcessor)},
                          {"default", !name.empty() && ::CompareStringOrdinal(name.c_str(), -1, defaultPrinter.c_str(), -1,
                                                                              TRUE) == CSTR_EQUAL},
                          {"offline", (p.Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0},
                          {"shared", (p.Attributes & PRINTER_ATTRIBUTE_SHARED) != 0}});
    }
    snapshot.names = PrinterListOf(local);
    return queues;
}

json Ports() {
    // The spooler's level 1 record holds only a port's name, so the USB and TCP details are
    // collected first and looked up by that name.
    std::map<std::wstring, std::wstring> usb;
    try {
        for (const auto& printer : AttachedUsbPrinters()) usb[printer.Port] = printer.Printer.description;
    } catch (const core::EUserError&) {
        // Without the USB printer library the ports are listed without descriptions.
    }
    std::map<std::wstring, TTcpIpPort> tcp;
    // std::move is only a cast here; the port is emptied by the assignment, after its Name has
    // served as the key.
    for (auto& port : TcpIpPorts()) tcp[port.Name] = std::move(port);
    std::vector<BYTE> storage;
    json ports = json::array();
    for (const auto& p : Enumerate<PORT_INFO_1W>(
             [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) { return ::EnumPortsW(nullptr, 1, b, n, needed, count); },
             storage)) {
        const std::wstring name = p.pName ? p.pName : L"";
        json port = {{"name", U8(name)}};
        if (const auto it = usb.find(name); it != usb.end()) port["usbPrinter"] = U8(it->second);
        if (const auto it = tcp.find(name); it != tcp.end())
            port["tcp"] = {{"host", U8(it->second.Host)}, {"number", it->second.Number}};
        ports.push_back(std::move(port));
    }
    return ports;
}

json Drivers() {
    std::vector<BYTE> storage;
    // The call takes a pointer to writable text, hence the array. "all" asks for the drivers of
    // every environment, so one name can appear several times with another environment or version.
    wchar_t all[] = L"all";
    json drivers = json::array();
    for (const auto& d : Enumerate<DRIVER_INFO_2W>(
             [&](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
                 return ::EnumPrinterDriversW(nullptr, all, 2, b, n, needed, count);
             },
             storage))
        drivers.push_back({{"name", U8(d.pName)}, {"environment", U8(d.pEnvironment)}, {"version", d.cVersion}});
    return drivers;
}

// How the installed driver of the entry's model stands against the package's.
json Entry(int index, const TQueueSnapshot& queues) {
    TRInstallInfo entry;
    g_InstallInfos.GetInstallInfo(index, entry);
    const TEntryStanding s = EntryStanding(entry, &queues);
    json out = {{"index", index}, {"name", U8(entry.PrinterName)}};
    out["packageVersion"] = U8(s.PackageVersion);
    out["installedVersion"] = U8(s.InstalledVersion);
    // Set to an array first, so that a model without queues gets [] and not a missing key.
    out["queues"] = json::array();
    for (const auto& q : s.Queues) out["queues"].push_back(U8(q));
    out["state"] = EntryStateName(s.State);
    return out;
}

}  // namespace

std::string PrinterSystemListing() {
    // The queues are read once for the listing and every entry's standing.
    TQueueSnapshot snapshot;
    json queues = Queues(snapshot);
    json entries = json::array();
    for (int i = 0; i < g_InstallInfos.Count(); ++i) entries.push_back(Entry(i, snapshot));
    const json listing = {{"schemaVersion", kListingSchemaVersion},
                          {"queues", std::move(queues)},
                          {"ports", Ports()},
                          {"drivers", Drivers()},
                          {"entries", std::move(entries)}};
    // Bytes that are not valid UTF-8 are replaced instead of making dump throw. The keys come out
    // in alphabetical order, as json keeps its objects sorted.
    return listing.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}
