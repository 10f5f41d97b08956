// Device property page registration and the registry of UI threads and their printers.
#pragma once
#include "OemInterface.h"

#include <cstdint>

namespace drvpage {

// Working values of the offset page for one UI thread.
struct OffsetState {
    int32_t offset[2];   // horizontal, vertical: tenths of a millimetre
    int32_t unitInches;  // 0 centimetres, 1 inches
};

HRESULT hrOEMDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) noexcept;

// True when a new entry was added, false when the thread's entry was updated
// (or could not be added).
bool SetThreadPrinterName(DWORD threadId, const wchar_t* printerName) noexcept;
void RemoveThreadPrinterName(DWORD threadId) noexcept;
// The calling thread's printer, cut to the buffer; false without an entry.
bool GetThreadPrinterName(wchar_t* buffer, size_t capacity) noexcept;
// The calling thread's page values, or null without an entry. Entries do not
// move in memory, and only the owning thread's exit removes one, so the
// pointer stays valid for as long as the calling thread uses it.
OffsetState* GetThreadOffsetState() noexcept;

}  // namespace drvpage
