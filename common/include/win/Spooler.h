// Printer and monitor handles, and the spooler's size-then-data calling pattern.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <optional>
#include <vector>

#include "win/Handle.h"

namespace win {

namespace traits {
inline void closePrinter(HANDLE h) noexcept { ::ClosePrinter(h); }
inline void closeChangeNotification(HANDLE h) noexcept { ::FindClosePrinterChangeNotification(h); }
}  // namespace traits

// OpenPrinter handles of queues, servers and ",XcvMonitor ..." port monitors.
using PrinterHandle = UniqueHandle<traits::NullEmpty<HANDLE, traits::closePrinter>>;
// FindFirstPrinterChangeNotification handles.
using PrinterChangeNotification = UniqueHandle<traits::InvalidEmpty<traits::closeChangeNotification>>;

// Opens a queue, server or monitor; an empty handle when the spooler refuses.
inline PrinterHandle OpenPrinterHandle(const wchar_t* name, PRINTER_DEFAULTSW* defaults = nullptr) noexcept {
    PrinterHandle h;
    if (!::OpenPrinterW(const_cast<wchar_t*>(name), h.put(), defaults)) h.release();
    if (h.get() == INVALID_HANDLE_VALUE) h.release();
    return h;
}

// The spooler's usual two calls: `call(buffer, size, &needed)` first without a
// buffer to learn the size, then into a buffer of that size (again if the data
// grew in between). Empty when the spooler fails for any other reason; an
// empty vector when there is nothing to return. The last error is the spooler's.
template <typename Call>
std::optional<std::vector<BYTE>> SpoolerBytes(Call call) {
    DWORD needed = 0;
    if (call(nullptr, 0, &needed)) return std::vector<BYTE>{};
    std::vector<BYTE> buffer;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return std::nullopt;
        buffer.assign(needed, 0);
        if (call(buffer.data(), needed, &needed)) return buffer;
    }
    return std::nullopt;
}

}  // namespace win
