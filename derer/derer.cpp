// USB printer support library: the attached USB printers' spooler ports and IEEE 1284 device IDs.
#include <windows.h>
#include <initguid.h>
#include <setupapi.h>
#include <winioctl.h>
#include <usbprint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/DeviceId.h"
#include "win/DeviceList.h"
#include "win/Handle.h"
#include "win/Text.h"

namespace {

struct TUsbPrinter {
    std::string Port;      // the spooler's port name, e.g. USB001
    std::string DeviceId;  // IEEE 1284 device ID, empty when the printer did not answer
};

// The printers of the last refresh; GetUSBHWID reads them by index.
SRWLOCK g_lock = SRWLOCK_INIT;
std::vector<TUsbPrinter> g_printers;

// The port the USB printing class gave the device: "Device Parameters" "PortName".
std::string ReadPortName(HDEVINFO set, SP_DEVINFO_DATA& device) {
    HKEY raw = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (raw == INVALID_HANDLE_VALUE) return {};
    win::RegKey key(raw);
    wchar_t name[256] = {};
    DWORD type = 0, size = sizeof name - sizeof(wchar_t);  // room for a terminating zero the value may lack
    if (::RegQueryValueExW(key.get(), L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return win::toAnsi(std::wstring_view(name, wcsnlen(name, size / sizeof(wchar_t))));
}

// The device ID through the USB printing class's get-ID request.
std::string ReadDeviceId(const wchar_t* devicePath) {
    win::FileHandle device(::CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
    // The request needs no access rights: a printer busy printing may still answer.
    if (!device) device.reset(::CreateFileW(devicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device) return {};
    unsigned char answer[1026] = {};
    DWORD returned = 0;
    if (!::DeviceIoControl(device.get(), IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, answer, sizeof answer, &returned, nullptr))
        return {};
    return core::DecodeDeviceIdAnswer(answer, returned);
}

std::vector<TUsbPrinter> ScanUsbPrinters() {
    std::vector<TUsbPrinter> printers;
    win::DeviceInfoList set(::SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (!set) return printers;
    for (DWORD i = 0;; ++i) {
        SP_DEVICE_INTERFACE_DATA iface{};
        iface.cbSize = sizeof iface;
        if (!::SetupDiEnumDeviceInterfaces(set.get(), nullptr, &GUID_DEVINTERFACE_USBPRINT, i, &iface)) break;
        DWORD needed = 0;
        ::SetupDiGetDeviceInterfaceDetailW(set.get(), &iface, nullptr, 0, &needed, nullptr);
        if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        std::vector<BYTE> buffer(needed);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        if (!::SetupDiGetDeviceInterfaceDetailW(set.get(), &iface, detail, needed, nullptr, &device)) continue;
        // A printer without a port cannot take a queue.
        std::string port = ReadPortName(set.get(), device);
        if (port.empty()) continue;
        printers.push_back({std::move(port), ReadDeviceId(detail->DevicePath)});
    }
    return printers;
}

// Copies text into a caller's buffer, cut to fit and always zero-terminated.
void CopyOut(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) ::DisableThreadLibraryCalls(instance);
    return TRUE;
}

// Looks for the attached USB printers again; their number. Indices 0 to
// count-1 are then valid for GetUSBHWID.
extern "C" int WINAPI USBPrintRefresh() noexcept {
    try {
        std::vector<TUsbPrinter> printers = ScanUsbPrinters();
        ::AcquireSRWLockExclusive(&g_lock);
        g_printers.swap(printers);
        const int count = static_cast<int>(g_printers.size());
        ::ReleaseSRWLockExclusive(&g_lock);
        return count;
    } catch (...) {
        return 0;
    }
}

// The port name and device ID of printer `index` of the last refresh, as
// zero-terminated ANSI text cut to the buffers. 1 when the index is valid.
extern "C" int WINAPI GetUSBHWID(int index, char* port, int portSize, char* deviceId, int deviceIdSize) noexcept {
    ::AcquireSRWLockShared(&g_lock);
    const bool valid = index >= 0 && static_cast<size_t>(index) < g_printers.size();
    if (valid) {
        CopyOut(g_printers[index].Port, port, portSize);
        CopyOut(g_printers[index].DeviceId, deviceId, deviceIdSize);
    }
    ::ReleaseSRWLockShared(&g_lock);
    return valid ? 1 : 0;
}
