// The plug-in's settings storage: the offsets in the queue's printer data, the
// driver package's settings files (<driver name>.Dat, <model>_Settings.Dat).
#include "SettingsStore.h"

#include <winspool.h>

#include <string_view>
#include <vector>

#include "DebugOutput.h"
#include "PropertySheets.h"
#include "core/OffsetText.h"
#include "win/Handle.h"
#include "win/Spooler.h"

namespace drvpage {
namespace {

// Paths live in 260-character buffers in the driver package's other parts: cut alike.
std::wstring CutPath(std::wstring path) {
    // Keeps 259 characters, leaving one for the terminator. The cut takes the end of the path, so
    // one of 262 characters ending in ".Dat" keeps the dot and loses "Dat".
    if (path.size() > kPathChars - 1) path.resize(kPathChars - 1);
    return path;
}

std::wstring DriverDirectory() {
    wchar_t dir[kPathChars] = {};
    DWORD needed = 0;
    // Asks for the local machine's directory in its own environment; the size is in bytes, 520 for
    // the 260 characters.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof dir, &needed)) {
        dir[0] = L'\0';
    }
    dir[kPathChars - 1] = L'\0';
    // After a failed query this is just "\3\", so callers get a path without the driver directory
    // and not an error.
    return std::wstring(dir) + L"\\3\\";
}

std::optional<std::wstring> DriverName(HANDLE printer) {
    DWORD needed = 0;
    // The first call is meant to fail and report the size needed. If it fails for another reason,
    // needed is too small for the structure and the next line gives up.
    GetPrinterDriverW(printer, nullptr, 1, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_1W)) return std::nullopt;
    std::vector<BYTE> info(needed);
    if (!GetPrinterDriverW(printer, nullptr, 1, info.data(), needed, &needed)) return std::nullopt;
    const auto* di = reinterpret_cast<const DRIVER_INFO_1W*>(info.data());
    if (!di->pName) return std::nullopt;
    // pName points into info, so the text is copied before the buffer goes away.
    return std::wstring(di->pName);
}

}  // namespace

// The array reference fixes the size at compile time, so a shorter buffer does not compile.
bool ThreadPrinter(wchar_t (&name)[kPathChars]) { return GetThreadPrinterName(name, kPathChars); }

// Asks for full access because SaveOffset writes through this handle. An account without that
// right gets an empty handle, which callers must test.
win::PrinterHandle OpenPrinterForData(const wchar_t* name) {
    PRINTER_DEFAULTSW defaults = {const_cast<wchar_t*>(L"RAW"), nullptr, PRINTER_ALL_ACCESS};
    return win::OpenPrinterHandle(name, &defaults);
}

std::optional<std::wstring> GetSettingsFilePath(const wchar_t* printerName) {
    const std::wstring dir = DriverDirectory();
    if (!printerName) return std::nullopt;
    win::PrinterHandle printer = win::OpenPrinterHandle(printerName);
    if (!printer) return std::nullopt;
    const auto driver = DriverName(printer.get());
    if (!driver) return std::nullopt;
    return CutPath(dir + *driver + L".Dat");
}

// Each way of not finding out (no entry for the thread, no printer, no driver name, no file or no
// key) gives 10, so the page works unless the file says otherwise.
int GetUIVersion() {
    wchar_t name[kPathChars];
    if (!ThreadPrinter(name)) return kUiVersionOn;
    const auto path = GetSettingsFilePath(name);
    if (!path) return kUiVersionOn;
    const int version = static_cast<int>(GetPrivateProfileIntW(L"UISettings", L"UIVersion", kUiVersionOn, path->c_str()));
    if (version != kUiVersionOn) {
        TERSE(L"UIDLL:  -> 注意，<GetUIVersion> iVersion = %d, Setting file = %ls\r\n", version, path->c_str());
    }
    return version;
}

std::optional<std::wstring> MyGetDatValue(HANDLE hPrinter, const wchar_t* section, const wchar_t* key) {
    const std::wstring dir = DriverDirectory();
    const std::wstring driver = DriverName(hPrinter).value_or(L"");
    const size_t blank = driver.find(L' ');
    // The model is what follows the first blank: "ABC 100 PS" gives "100 PS" and the file "100
    // PS_Settings.Dat". A name without a blank is used whole.
    const std::wstring model = blank == std::wstring::npos ? driver : driver.substr(blank + 1);
    const std::wstring path = CutPath(dir + model + L"_Settings.Dat");
    wchar_t text[100] = {};
    const DWORD length = GetPrivateProfileStringW(section, key, L"0", text, 100, path.c_str());
    // A missing file or key yields the default "0" with length 1. Length 0 therefore means that
    // the key is there but empty.
    if (length == 0) {
        WARNING(L"UIDLL:  -> *** Warning.2 MyGetDatValue: 读取配置文件失败！ ***\r\n");
        return std::nullopt;
    }
    WARNING(L"UIDLL:  -> Prompt.2 MyGetDatValue: 读配置文件(%ls)返回: %ls -> %ls 值 = %ls\r\n", path.c_str(), section,
            key, text);
    return std::wstring(text);
}

int32_t ReadOffsetValue(HANDLE hPrinter, const wchar_t* valueName) {
    // 64 bytes of data and room for a terminator the stored value may lack.
    constexpr DWORD kDataBytes = 64;
    wchar_t data[kDataBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD rc = GetPrinterDataW(hPrinter, const_cast<wchar_t*>(valueName), &type,
                                     reinterpret_cast<BYTE*>(data), kDataBytes, &needed);
    // A value longer than 64 bytes returns ERROR_MORE_DATA and takes the fallback below, just as a
    // missing one does.
    if (rc == ERROR_SUCCESS) {
        // Only the returned bytes count, whatever their type; an odd last byte is dropped.
        const size_t chars = (needed < kDataBytes ? needed : kDataBytes) / sizeof(wchar_t);
        std::wstring_view text(data, chars);
        // Stops at the first zero if there is one; otherwise find returns npos and the whole view
        // stays. "-12" stored as 6 bytes without a terminator gives 3 characters.
        text = text.substr(0, text.find(L'\0'));
        return core::ParseDecimal(text);
    }
    ERR(L"GetPrinterData Fail<%ls>: %d\r\n", valueName, static_cast<int>(rc));
    if (const auto fallback = MyGetDatValue(hPrinter, L"ImageProcess", valueName)) {
        return core::ParseDecimal(*fallback);
    }
    return 0;
}

// The index is used unchecked in two arrays, so it must be 0 or 1. Failures are logged and not
// reported to the caller; the state then keeps a value the printer does not have.
void SaveOffset(int index) {
    wchar_t name[kPathChars];
    const OffsetState* state = GetThreadOffsetState();
    if (!ThreadPrinter(name) || !state) return;
    win::PrinterHandle printer = OpenPrinterForData(name);
    if (!printer) {
        ERR(L"Save Value Error, OpenPrinter Fail !!!\r\n");
        return;
    }
    // Plain decimal of the stored tenths, whatever unit is on display: -127 is written as "-127",
    // 4 characters and 8 bytes.
    const std::wstring text = std::to_wstring(state->offset[index]);
    // Written without a terminating zero: the readers take the byte count.
    DWORD rc = SetPrinterDataW(printer.get(), const_cast<wchar_t*>(kOffsetValueNames[index]), REG_SZ,
                               reinterpret_cast<BYTE*>(const_cast<wchar_t*>(text.c_str())),
                               static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS) ERR(L"SetPrinterData Fail: %d\r\n", static_cast<int>(rc));
    // Written as "1" in both display units, and also when the offset's own write failed. Like the
    // offset it goes out without its terminator, hence the size of one character.
    wchar_t unit[] = L"1";
    rc = SetPrinterDataW(printer.get(), const_cast<wchar_t*>(L"UnitType"), REG_SZ, reinterpret_cast<BYTE*>(unit),
                         sizeof(wchar_t));
    if (rc != ERROR_SUCCESS) ERR(L"SetPrinterData Fail: %d\r\n", static_cast<int>(rc));
}

}  // namespace drvpage
