// The Standard TCP/IP port monitor's level-1 port record.
#include "core/PortData.h"

namespace core {
namespace {

template <size_t N>
void CopyCut(char16_t (&field)[N], std::wstring_view text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    // Never leave half of a surrogate pair at the cut.
    if (n == N - 1 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    for (size_t i = 0; i < n; ++i) field[i] = static_cast<char16_t>(text[i]);
    field[n] = 0;
}

}  // namespace

PORT_DATA_1 MakeRawTcpPortData(std::wstring_view portName, std::wstring_view host, uint32_t number) {
    PORT_DATA_1 d{};
    CopyCut(d.sztPortName, portName);
    d.dwVersion = 1;
    d.dwProtocol = PROTOCOL_RAWTCP_TYPE;
    d.cbSize = sizeof(PORT_DATA_1);
    CopyCut(d.sztHostAddress, host);
    CopyCut(d.sztIPAddress, host);
    d.dwPortNumber = number;
    d.dwSNMPEnabled = 0;
    return d;
}

DELETE_PORT_DATA_1 MakeDeletePortData(std::wstring_view portName) {
    DELETE_PORT_DATA_1 d{};
    CopyCut(d.psztPortName, portName);
    d.dwVersion = 1;
    return d;
}

}  // namespace core
