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

// A spooler record or list: `call(buffer, size, &needed)` first into a
// buffer of a usual size, and again into one of the size the spooler names
// when that is too small (again if the data grew in between). Each call of
// the spooler costs what the sizing call alone would (under the in-process
// spooler a port list loads every port monitor), so the usual case asks once.
// Holds exactly the bytes the spooler gave; empty when there is nothing to
// return; nothing when the spooler fails for any other reason. The last
// error is the spooler's.
template <typename Call>
std::optional<std::vector<BYTE>> SpoolerBytes(Call call) {
    constexpr DWORD kUsualSize = 16 * 1024;
    std::vector<BYTE> buffer(kUsualSize);
    DWORD needed = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (call(buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
            // Shrinking keeps the storage the records point into.
            if (needed < buffer.size()) buffer.resize(needed);
            return buffer;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= buffer.size()) return std::nullopt;
        buffer.assign(needed, 0);
    }
    return std::nullopt;
}

}  // namespace win
