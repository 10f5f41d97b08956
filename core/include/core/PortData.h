// The Standard TCP/IP port monitor's level-1 port record, laid out byte for byte as the monitor reads it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace core {

// Text fields are UTF-16 code units (char16_t, so the layout is the same in
// every build); capacities include the terminating zero.
struct PORT_DATA_1 {
    char16_t sztPortName[64];
    uint32_t dwVersion;
    uint32_t dwProtocol;
    uint32_t cbSize;
    uint32_t dwReserved;
    char16_t sztHostAddress[49];
    char16_t sztSNMPCommunity[33];
    uint32_t dwDoubleSpool;
    char16_t sztQueue[33];
    char16_t sztIPAddress[16];
    uint8_t Reserved[540];
    uint32_t dwPortNumber;
    uint32_t dwSNMPEnabled;
    uint32_t dwSNMPDevIndex;
};

static_assert(sizeof(PORT_DATA_1) == 964);
static_assert(offsetof(PORT_DATA_1, dwVersion) == 128);
static_assert(offsetof(PORT_DATA_1, dwProtocol) == 132);
static_assert(offsetof(PORT_DATA_1, cbSize) == 136);
static_assert(offsetof(PORT_DATA_1, dwReserved) == 140);
static_assert(offsetof(PORT_DATA_1, sztHostAddress) == 144);
static_assert(offsetof(PORT_DATA_1, sztSNMPCommunity) == 242);
static_assert(offsetof(PORT_DATA_1, dwDoubleSpool) == 308);
static_assert(offsetof(PORT_DATA_1, sztQueue) == 312);
static_assert(offsetof(PORT_DATA_1, sztIPAddress) == 378);
static_assert(offsetof(PORT_DATA_1, Reserved) == 410);
static_assert(offsetof(PORT_DATA_1, dwPortNumber) == 952);
static_assert(offsetof(PORT_DATA_1, dwSNMPEnabled) == 956);
static_assert(offsetof(PORT_DATA_1, dwSNMPDevIndex) == 960);

inline constexpr uint32_t PROTOCOL_RAWTCP_TYPE = 1;

// The monitor's record for "DeletePort".
struct DELETE_PORT_DATA_1 {
    char16_t psztPortName[64];
    char16_t Reserved[98];
    uint32_t dwVersion;
    uint32_t dwReserved;
};

static_assert(sizeof(DELETE_PORT_DATA_1) == 332);
static_assert(offsetof(DELETE_PORT_DATA_1, dwVersion) == 324);

// The record that deletes the named port (the name cut to its field).
DELETE_PORT_DATA_1 MakeDeletePortData(std::wstring_view portName);

// A raw port on TCP port `number` (9100 unless told) with SNMP off: the host text goes into both the
// host-address and the IP-address field; every text is cut to its field.
// Code units beyond 0xFFFF (possible only where wchar_t is 32 bits) are cut to 16 bits.
PORT_DATA_1 MakeRawTcpPortData(std::wstring_view portName, std::wstring_view host, uint32_t number = 9100);

}  // namespace core
