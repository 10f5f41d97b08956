// Portable pieces of the installer's binding to the device-install library and its 64-bit bridge.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ProfileSource.h"

namespace core {

// The spooler port of a device instance: USBnnn after the first "&USB" under
// USBPRINT, LPTn: after the first "&LPT" under LPTENUM, otherwise empty.
std::wstring PortFromInstanceId(std::wstring_view instanceId);

// The path relative to the folder (both absolute, backslash-separated,
// compared without regard to ASCII case); the path itself when the two lie
// on different drives or shares.
std::wstring RelativePathFrom(std::wstring_view folder, std::wstring_view path);

// A hardware ID goes to the bridge unquoted: it must be one token that the
// bridge reads as a value (no blank or control character, no double quote,
// not empty, not starting with "/").
bool HardwareIdFitsBridgeCommandLine(std::wstring_view hwid);

// What one start of the bridge is asked to do.
struct BridgeRequest {
    std::wstring bridgePath;    // full path of bridge64.exe
    int32_t ownerWindow = 0;    // the caller's window handle (32 significant bits)
    std::wstring dll;           // library, relative to the bridge's folder
    std::wstring inf;           // INF, relative to the bridge's folder
    std::wstring hwid;
    std::wstring exchangeFile;  // probe: full path of the exchange file; empty: install
};

// The bridge's command line: "<bridge>" /Handle <n> /Dll "<dll>" /Inf "<inf>"
// /HWID <hwid> [/FindHWID "<file>"]. Paths are quoted (trailing backslashes
// doubled, as the platform's rules want before a closing quote). Nothing
// when a path holds a double quote or a zero or starts with "/" (the
// bridge would read another value), or the hardware ID does not fit.
std::optional<std::wstring> BuildBridgeCommandLine(const BridgeRequest& request);

// The "Ret" text of the exchange file: a signed 64-bit decimal whose low 32
// bits are the probe's code; nothing when it is not such a number.
std::optional<uint32_t> ParseProbeResult(std::wstring_view text);

// The probe's answer the bridge left in its exchange file (section "Data",
// key "Ret"); 1067 when there is none or it is not such a number.
inline constexpr uint32_t kProbeNoAnswer = 1067;
uint32_t ReadProbeAnswer(IProfileSource& exchange);

}  // namespace core

namespace core {

// The code that asks for an offline install: a queue of the model is
// already online on the detected port or on a USB port.
inline constexpr uint32_t kReqOfflineInstall = 0x20280010;

// How the installer reads a presence probe's code.
struct ProbeClass {
    uint32_t result = 0;     // 0: the printer counts as present; otherwise the code itself
    bool installed = false;  // the probe installed the driver on a present device
    bool checkPort = false;  // look for a queue of the model already online
};
ProbeClass ClassifyProbeCode(uint32_t code);

}  // namespace core
