// The stand-in installer's fault switches, for the tests that make one step
// of an install fail in a running installer: ORV_STANDIN_FAULTS lists
// (blank-separated) the spooler calls that are refused while it runs:
//   SetPrinter         writing a queue's settings record
//   SetDefaultPrinter  making a queue the default printer
// Only the stand-in installer is built with this file; the shipped one has
// no such switch.
#include <windows.h>

#include <memory>
#include <string>

#include "../SpoolerFaults.h"

namespace {

bool Listed(const std::wstring& list, const wchar_t* name) {
    return (L" " + list + L" ").find(L" " + std::wstring(name) + L" ") != std::wstring::npos;
}

std::wstring FaultList() {
    wchar_t value[256] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"ORV_STANDIN_FAULTS", value, 256);
    return n > 0 && n < 256 ? std::wstring(value, n) : std::wstring();
}

// Installed before the program's own code runs, for the whole run.
const std::unique_ptr<spoolerfaults::TSettingsFaults> g_faults = [] {
    const std::wstring list = FaultList();
    if (list.empty()) return std::unique_ptr<spoolerfaults::TSettingsFaults>();
    return std::make_unique<spoolerfaults::TSettingsFaults>(Listed(list, L"SetPrinter"), Listed(list, L"SetDefaultPrinter"));
}();

}  // namespace
