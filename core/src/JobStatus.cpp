// Fixed English texts of a print job's status value.
#include "core/JobStatus.h"

namespace core {

// Compares the whole value, not single bits: 0x11 has a text of its own, but another combination
// such as 0x12 falls to the default and gives "Status 18".
std::wstring JobStatusText(uint32_t status) {
    switch (status) {
    case 0: return L"Waiting";
    case 0x1: return L"Paused";
    case 0x2: return L"Error";
    case 0x4: return L"Deleting";
    case 0x8: return L"Spooling";
    case 0x10: return L"Printing";
    case 0x11: return L"Paused Printing";
    case 0x20: return L"Offline";
    case 0x40: return L"Paper Out";
    case 0x80: return L"Printed";
    case 0x100: return L"Deleted";
    case 0x200: return L"Blocked";
    case 0x400: return L"User Intervention";
    case 0x800: return L"Restart";
    default: return L"Status " + std::to_wstring(status);
    }
}

// Adds no separator after the prefix: "A: ", "x.doc" and 0x10 give "A: x.doc(Printing)".
std::wstring JobLine(const std::wstring& prefix, const std::wstring& document, uint32_t status) {
    return prefix + document + L"(" + JobStatusText(status) + L")";
}

}  // namespace core
