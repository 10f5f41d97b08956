// The USB arrival notifier: a hidden window, its device-interface
// registration and the two events.
#include "ui/UsbNotifier.h"

#include <dbt.h>

#include "ui/Forms.h"
#include "win/Text.h"

namespace ui {
namespace {

// The interface classes' GUIDs, as published for the USB printing class
// and for USB devices.
constexpr GUID kUsbPrinterInterface = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
constexpr GUID kUsbDeviceInterface = {0xa5dcbf10, 0x6530, 0x11d2, {0x90, 0x1f, 0x00, 0xc0, 0x4f, 0xb9, 0x51, 0xed}};

void RegisterNotifierClass(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = TComponentUSB::kWindowClass;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        const DWORD e = ::GetLastError();
        throw ECreateError(std::wstring(L"The window class ") + wc.lpszClassName + L" could not be registered:\r\n" +
                           win::systemErrorText(e));
    }
    registered = true;
}

}  // namespace

TComponentUSB::TComponentUSB(bool bUSBPrinterOnly)
    : m_interfaceClass(bUSBPrinterOnly ? kUsbPrinterInterface : kUsbDeviceInterface) {
    RegisterNotifierClass(&TComponentUSB::WndProc);
    FWindowHandle = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
    if (!FWindowHandle) {
        const DWORD e = ::GetLastError();
        throw ECreateError(L"The window of the USB notifier could not be created:\r\n" + win::systemErrorText(e));
    }
    ::SetWindowLongPtrW(FWindowHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    static_assert(sizeof filter == 32, "the filter record the system reads");
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = m_interfaceClass;
    m_notification.reset(::RegisterDeviceNotificationW(FWindowHandle, &filter, DEVICE_NOTIFY_WINDOW_HANDLE));
}

TComponentUSB::~TComponentUSB() {
    m_notification.reset();
    ::SetWindowLongPtrW(FWindowHandle, GWLP_USERDATA, 0);
    ::DestroyWindow(FWindowHandle);
}

void TComponentUSB::WMDeviceChange(WPARAM event, LPARAM data) {
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
    if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return;
    // A copy: the handler may replace the event while it runs.
    const TNotifyEvent handler = event == DBT_DEVICEARRIVAL ? OnUSBArrival : OnUSBRemove;
    if (handler) handler(*this);
}

LRESULT CALLBACK TComponentUSB::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    auto* self = reinterpret_cast<TComponentUSB*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg != WM_DEVICECHANGE || !self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    // Grants any request; the events do not answer the system. An error is
    // shown over the window the user is working in.
    return GuardedMessage(
        hwnd, msg, wp, lp,
        [&]() -> LRESULT {
            self->WMDeviceChange(wp, lp);
            return TRUE;
        },
        ::GetActiveWindow());
}

}  // namespace ui
