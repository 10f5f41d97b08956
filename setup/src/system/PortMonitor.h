// Port creation and deletion through the port monitors' transceive interface.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A Standard TCP/IP port printing raw to TCP port `number` of `host` (a name
// or an address), SNMP off. True only when the monitor reports success.
bool AddTcpIpPort(const std::wstring& portName, const std::wstring& host, uint32_t number = 9100);
// Deletes a Standard TCP/IP port; true when the monitor reports success.
bool DeleteTcpIpPort(const std::wstring& portName);

// A Standard TCP/IP port as the monitor keeps it.
struct TTcpIpPort {
    std::wstring Name;
    std::wstring Host;  // the host name, else the address
    uint32_t Number = 0;
};
// The monitor's ports, read from where it keeps them in the registry.
std::vector<TTcpIpPort> TcpIpPorts();
// The first of them that prints to that host (in any case) and number.
std::optional<TTcpIpPort> TcpIpPortTo(const std::wstring& host, uint32_t number);

// A Local Port monitor port (a file path or a device name). The result is
// that of the transceive call itself; the monitor's own status is left as the
// thread's last error (for example ERROR_ALREADY_EXISTS for a known port).
bool AddLocalPort(const std::wstring& portName);
// Deletes a Local Port monitor port; true when the monitor reports success.
bool DeleteLocalPort(const std::wstring& portName);
