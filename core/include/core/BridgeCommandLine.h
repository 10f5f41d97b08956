// Command line of the 64-bit bridge: tokens, switches and their values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct BridgeCommandLine {
    std::wstring dll;       // "/Dll": the library, absolute or relative to the current folder
    std::wstring inf;       // "/Inf"
    std::wstring hwid;      // "/HWID"
    std::wstring findHwid;  // "/FindHWID": the exchange file; selects probe mode
    uint32_t handle = 0;    // "/Handle": the caller's window, as the 32 bits of a signed decimal

    [[nodiscard]] bool probeMode() const { return !findHwid.empty(); }
};

// Splits a whole command line into tokens. Spaces and tabs separate tokens;
// a double quote switches quoting on or off and is dropped, so "a b" is one
// token and "" an empty one.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

// Reads the tokens after the program path. A token starting with "/" selects
// one of the known switches (any case) or, when unknown, no switch; any other
// token is a value of the current switch and replaces its earlier value. A
// switch stays current after its value; values without a switch are dropped.
BridgeCommandLine ParseBridgeCommandLine(const std::vector<std::wstring>& tokens);

// A signed 32-bit decimal read up to the first non-digit (leading blanks and
// one sign allowed), saturated on overflow; 0 when no digit starts the text.
int32_t ParseLeadingInt32(std::wstring_view text);

}  // namespace core
