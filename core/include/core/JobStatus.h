// Fixed English texts of a print job's status value, and a job's line in a list.
#pragma once
#include <cstdint>
#include <string>

namespace core {

// The status is matched as a whole number: a single known bit, paused and
// printing together, or else "Status " followed by the value in decimal.
std::wstring JobStatusText(uint32_t status);

// One line of a queue's job list: prefix, document name, "(" status text ")".
// The prefix is taken as plain text, never as a format.
std::wstring JobLine(const std::wstring& prefix, const std::wstring& document, uint32_t status);

}  // namespace core
