// Port creation and deletion through the port monitors' transceive interface.
#pragma once
#include <string>

// A Standard TCP/IP port printing raw to TCP port 9100 of `host` (a name or
// an address), SNMP off. True only when the monitor reports success.
bool AddTcpIpPort(const std::wstring& portName, const std::wstring& host);

// A Local Port monitor port (a file path or a device name). The result is
// that of the transceive call itself; the monitor's own status is left as the
// thread's last error (for example ERROR_ALREADY_EXISTS for a known port).
bool AddLocalPort(const std::wstring& portName);
// Deletes a Local Port monitor port; true when the monitor reports success.
bool DeleteLocalPort(const std::wstring& portName);
