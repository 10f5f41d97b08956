// The USB arrival notifier: tells its owner when a USB printer (or any USB
// device) is plugged in or removed.
#pragma once
#include <windows.h>

#include <functional>

#include "win/Handle.h"

namespace ui {

// A hidden window registered for the device-interface notifications of one
// interface class turns the system's device-change messages into two
// events. Both run on the thread that made the component, inside its
// message loop; an error an event raises is shown in the standard error box
// and the component keeps working.
class TComponentUSB {
public:
    using TNotifyEvent = std::function<void(TComponentUSB& sender)>;

    // `bUSBPrinterOnly`: the USB printer interface class, else every USB
    // device. Throws ECreateError when the hidden window cannot be made; a
    // refused registration only means that no event will come.
    explicit TComponentUSB(bool bUSBPrinterOnly);
    ~TComponentUSB();
    TComponentUSB(const TComponentUSB&) = delete;
    TComponentUSB& operator=(const TComponentUSB&) = delete;

    // Left empty, an event is skipped.
    TNotifyEvent OnUSBArrival;
    TNotifyEvent OnUSBRemove;

    // The hidden window (a message-only window of the class kWindowClass).
    [[nodiscard]] HWND Handle() const noexcept { return FWindowHandle; }
    [[nodiscard]] const GUID& InterfaceClass() const noexcept { return m_interfaceClass; }
    [[nodiscard]] bool Registered() const noexcept { return m_notification.valid(); }

    static constexpr const wchar_t* kWindowClass = L"OrvandelUsbNotifier";

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
    void WMDeviceChange(WPARAM event, LPARAM data);

    GUID m_interfaceClass;
    HWND FWindowHandle = nullptr;
    win::DeviceNotification m_notification;
};

}  // namespace ui
