// The floor of the administrators' listing: the spooler's queues, ports and
// drivers enumerated once each and written to a file, one name a line. The
// listing benchmark times it beside "setup.exe /list:<file>".
//
//   list_floor FILE
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>

#include "win/Spooler.h"
#include "win/Text.h"

namespace {

// One enumeration: `count` records of type T, each named by `name`, one line each.
template <typename T, typename Call, typename Name>
void Write(FILE* out, Call call, Name name) {
    DWORD count = 0;
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) { return call(b, n, needed, &count); });
    if (!bytes) return;
    const auto* records = reinterpret_cast<const T*>(bytes->data());
    for (DWORD i = 0; i < count && (i + 1) * sizeof(T) <= bytes->size(); ++i)
        std::fprintf(out, "%s\n", win::toUtf8(name(records[i]) ? name(records[i]) : L"").c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: list_floor FILE\n");
        return 2;
    }
    FILE* out = _wfopen(argv[1], L"wb");
    if (!out) return 3;
    wchar_t defaultPrinter[512] = {};
    DWORD size = 512;
    ::GetDefaultPrinterW(defaultPrinter, &size);
    std::fprintf(out, "default %s\n", win::toUtf8(defaultPrinter).c_str());
    Write<PRINTER_INFO_2W>(
        out,
        [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
            return ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, n, needed, count);
        },
        [](const PRINTER_INFO_2W& p) { return p.pPrinterName; });
    Write<PORT_INFO_1W>(
        out,
        [](BYTE* b, DWORD n, DWORD* needed, DWORD* count) { return ::EnumPortsW(nullptr, 1, b, n, needed, count); },
        [](const PORT_INFO_1W& p) { return p.pName; });
    wchar_t all[] = L"all";
    Write<DRIVER_INFO_2W>(
        out,
        [&](BYTE* b, DWORD n, DWORD* needed, DWORD* count) {
            return ::EnumPrinterDriversW(nullptr, all, 2, b, n, needed, count);
        },
        [](const DRIVER_INFO_2W& d) { return d.pName; });
    std::fclose(out);
    return 0;
}
