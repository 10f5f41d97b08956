// Rules of the device search on 8-bit (ANSI code page) texts: the hardware-ID
// match, bounded copies that never split a two-byte character, and the
// instance-ID rules for root devices and port names.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// true for the bytes that start a two-byte character in the code page.
using LeadByteTable = std::array<bool, 256>;
LeadByteTable SingleByteCodePage();

// Compares the zero-terminated text at the start of `candidate` (ending at its
// first zero byte or its end) with `wanted`, character by character: a lead
// byte takes the next byte with it, and a lead byte with nothing after it
// counts as the end of the text. Case-sensitive.
bool SameMultiByteText(std::string_view candidate, std::string_view wanted, const LeadByteTable& lead);

// A hardware-ID list is a run of zero-terminated entries closed by an empty
// one. The wanted ID matches when the text starting at some byte position p,
// 0 <= p < list.size() - wanted.size(), equals it; every byte is a start, so
// an entry matches when it ends with the wanted ID. An empty ID matches nothing.
std::optional<size_t> FindHardwareIdMatch(std::string_view list, std::string_view wanted, const LeadByteTable& lead);

// The first entry of a hardware-ID list (up to its first zero byte).
std::string_view FirstListEntry(std::string_view list);

// `text` cut to at most maxBytes bytes without splitting a two-byte character.
std::string_view CutToBytes(std::string_view text, size_t maxBytes, const LeadByteTable& lead);

// Copies `text` into a caller's buffer of `capacity` bytes, cut as CutToBytes
// to capacity - 1 bytes, always terminated. Nothing is written when capacity is 0.
void CopyToBuffer(char* buffer, size_t capacity, std::string_view text, const LeadByteTable& lead);

// An instance ID of a root-enumerated device: it begins with "Root" in any case.
bool IsRootInstanceId(std::string_view instanceId);

// The "PortName" a device gets when its "Device Parameters" key is created:
// "LPT1:" for an instance ID beginning with "LPT", the last six characters
// for one beginning with "USB" (both case-sensitive), otherwise none.
std::optional<std::string> PortNameForInstance(std::string_view instanceId);

}  // namespace core
