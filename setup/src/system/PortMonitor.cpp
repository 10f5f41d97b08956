// Port creation through the port monitors' transceive interface.
#include "system/PortMonitor.h"

#include <windows.h>
#include <winspool.h>

#include "core/PortData.h"
#include "win/Registry.h"
#include "win/Spooler.h"

namespace {

// A name of the form ",XcvMonitor <monitor>" opens the port monitor itself instead of a printer.
// Adding and deleting ports needs SERVER_ACCESS_ADMINISTER, so the open fails for a user without
// that right.
win::PrinterHandle OpenMonitor(const wchar_t* name) {
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    return win::OpenPrinterHandle(name, &admin);
}

}  // namespace

bool AddTcpIpPort(const std::wstring& portName, const std::wstring& host, uint32_t number) {
    core::PORT_DATA_1 data = core::MakeRawTcpPortData(portName, host, number);
    win::PrinterHandle monitor = OpenMonitor(L",XcvMonitor Standard TCP/IP Port");
    ::SetLastError(ERROR_SUCCESS);
    if (!monitor) return false;
    DWORD needed = 0, status = ERROR_SUCCESS;
    // Two results come back: the return value tells whether the call was carried through, and
    // status holds the monitor's own verdict. The call can succeed while the monitor refuses the
    // port, so both are checked.
    const BOOL ok = ::XcvDataW(monitor.get(), L"AddPort", reinterpret_cast<BYTE*>(&data), sizeof data, nullptr, 0,
                               &needed, &status);
    return ok && status == ERROR_SUCCESS;
}

bool DeleteTcpIpPort(const std::wstring& portName) {
    core::DELETE_PORT_DATA_1 data = core::MakeDeletePortData(portName);
    win::PrinterHandle monitor = OpenMonitor(L",XcvMonitor Standard TCP/IP Port");
    if (!monitor) return false;
    DWORD needed = 0, status = ERROR_SUCCESS;
    const BOOL ok = ::XcvDataW(monitor.get(), L"DeletePort", reinterpret_cast<BYTE*>(&data), sizeof data, nullptr, 0,
                               &needed, &status);
    return ok && status == ERROR_SUCCESS;
}

std::vector<TTcpIpPort> TcpIpPorts() {
    const std::wstring base = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";
    std::vector<TTcpIpPort> ports;
    win::RegKey all = win::OpenRegKey(HKEY_LOCAL_MACHINE, base, KEY_READ);
    // Without the monitor's key the list is simply empty; the caller gets no error.
    if (!all) return ports;
    for (const auto& name : win::RegSubkeyNames(all.get())) {
        win::RegKey key = win::OpenRegKey(all.get(), name, KEY_QUERY_VALUE);
        if (!key) continue;
        // A missing value reads as empty or 0, so an incomplete port is still listed.
        TTcpIpPort port{name, win::ReadRegString(key.get(), L"HostName").value_or(L""),
                        win::ReadRegDword(key.get(), L"PortNumber").value_or(0)};
        // The address stands in only when there is no host name, so Host is empty only if neither
        // value could be read.
        if (port.Host.empty()) port.Host = win::ReadRegString(key.get(), L"IPAddress").value_or(L"");
        ports.push_back(std::move(port));
    }
    return ports;
}

std::optional<TTcpIpPort> TcpIpPortTo(const std::wstring& host, uint32_t number) {
    // The host is compared as text and nothing is resolved: "PRN1" finds "prn1", but a port kept
    // under its host name is not found by its address. The list is a temporary that lives until
    // the loop ends, so the match can be moved out of it.
    for (TTcpIpPort& port : TcpIpPorts())
        if (port.Number == number && ::CompareStringOrdinal(port.Host.c_str(), -1, host.c_str(), -1, TRUE) == CSTR_EQUAL)
            return std::move(port);
    return std::nullopt;
}

namespace {

// A command of the Local Port monitor for one port; the monitor's own status
// is left as the thread's last error.
bool LocalPortCommand(const wchar_t* command, const std::wstring& portName) {
    // The monitor reads a zero-terminated name from a 512-byte buffer.
    wchar_t input[256] = {};
    // At most 255 characters are copied, so the last of the 256 zeroed elements stays as the
    // terminator.
    portName.copy(input, 255);
    // The size is in bytes and counts the terminator: "LPT9:" gives (5 + 1) * 2 = 12.
    const DWORD inputSize = static_cast<DWORD>((wcslen(input) + 1) * sizeof(wchar_t));
    BYTE outputBuffer[512] = {};

    win::PrinterHandle monitor = OpenMonitor(L",XcvMonitor Local Port");
    if (!monitor) return false;
    ::SetLastError(ERROR_SUCCESS);
    DWORD needed = 0, status = ERROR_SUCCESS;
    const BOOL ok = ::XcvDataW(monitor.get(), command, reinterpret_cast<BYTE*>(input), inputSize, outputBuffer, 0,
                               &needed, &status);
    // Closed before the status is stored, because closing the handle could change the thread's
    // last error.
    monitor.reset();
    ::SetLastError(status);
    return ok != FALSE;
}

}  // namespace

bool AddLocalPort(const std::wstring& portName) { return LocalPortCommand(L"AddPort", portName); }

bool DeleteLocalPort(const std::wstring& portName) {
    // The order matters: the command runs first and leaves the monitor's status as the last error,
    // which the right side then reads. Nothing may be called between the two.
    return LocalPortCommand(L"DeletePort", portName) && ::GetLastError() == ERROR_SUCCESS;
}
