// The USB arrival notifier: which device-change messages become events, and
// an event that fails.
#include <windows.h>
#include <dbt.h>
#include <initguid.h>
#include <usbiodef.h>
#include <usbprint.h>

#include <gtest/gtest.h>

#include "testing/MessageBoxWatch.h"
#include "ui/Forms.h"
#include "ui/UsbNotifier.h"

namespace {

using ui::TComponentUSB;

// SendMessageW returns only after the window procedure has handled the message, so callers can
// check their counters on the next line. With withData false the record is left out and lParam is
// null.
LRESULT SendChange(const TComponentUSB& usb, WPARAM event, DWORD deviceType, bool withData = true) {
    // Sets the size and device type and zeroes the rest. The volume case sends this same
    // structure, so it differs from a counted arrival in the type field alone.
    DEV_BROADCAST_DEVICEINTERFACE_W data = {sizeof(data), deviceType};
    data.dbcc_classguid = GUID_DEVINTERFACE_USBPRINT;
    return ::SendMessageW(usb.Handle(), WM_DEVICECHANGE, event, withData ? reinterpret_cast<LPARAM>(&data) : 0);
}

TEST(UsbNotifier, ArrivalAndRemovalOfADeviceInterfaceOnly) {
    struct Case { const char* what; WPARAM event; DWORD type; bool data; int arrivals, removals; };
    // An event needs both a matching message and a matching type: "removal pending" has the right
    // type but expects 0 and 0, and "a volume arrives" has the right message but also expects 0
    // and 0.
    const Case cases[] = {
        {"arrival", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, true, 1, 0},
        {"removal", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE, true, 0, 1},
        {"removal asked for", DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_DEVICEINTERFACE, true, 0, 0},
        {"removal refused", DBT_DEVICEQUERYREMOVEFAILED, DBT_DEVTYP_DEVICEINTERFACE, true, 0, 0},
        {"removal pending", DBT_DEVICEREMOVEPENDING, DBT_DEVTYP_DEVICEINTERFACE, true, 0, 0},
        {"a volume arrives", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, true, 0, 0},
        {"arrival without a record", DBT_DEVICEARRIVAL, 0, false, 0, 0},
    };
    TComponentUSB usb(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int arrivals = 0, removals = 0;
        // Both handlers are replaced in each round because they hold references to that round's
        // counters, which are gone once the round ends.
        usb.OnUSBArrival = [&](TComponentUSB& sender) {
            EXPECT_EQ(&sender, &usb);
            ++arrivals;
        };
        usb.OnUSBRemove = [&](TComponentUSB&) { ++removals; };
        SendChange(usb, c.event, c.type, c.data);
        EXPECT_EQ(arrivals, c.arrivals);
        EXPECT_EQ(removals, c.removals);
    }
}

TEST(UsbNotifier, RegistersForTheChosenInterfaceClass) {
    struct Case { bool printersOnly; GUID expected; };
    for (const Case& c : {Case{true, GUID_DEVINTERFACE_USBPRINT}, Case{false, GUID_DEVINTERFACE_USB_DEVICE}}) {
        SCOPED_TRACE(c.printersOnly);
        TComponentUSB usb(c.printersOnly);
        EXPECT_TRUE(IsEqualGUID(usb.InterfaceClass(), c.expected));
        EXPECT_TRUE(usb.Registered());
        wchar_t cls[64] = {};
        ::GetClassNameW(usb.Handle(), cls, 64);
        EXPECT_STREQ(cls, TComponentUSB::kWindowClass);
        EXPECT_FALSE(::IsWindowVisible(usb.Handle()));
    }
}

TEST(UsbNotifier, EventsLeftEmptyAreSkippedAndAFailingOneIsShown) {
    TComponentUSB usb(true);
    EXPECT_EQ(SendChange(usb, DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE), TRUE);  // nothing assigned: nothing happens

    // A title other than the "Error" put back below shows that the box takes its caption from the
    // application's setting.
    ui::Application().SetErrorTitle(L"Fehler");
    int removals = 0;
    usb.OnUSBArrival = [](TComponentUSB&) { throw core::EUserError(L"The port list could not be read."); };
    usb.OnUSBRemove = [&](TComponentUSB&) { ++removals; };
    // The watcher has to be running before the message is sent, since the open box blocks this
    // thread.
    testenv::BoxWatcher watcher;
    SendChange(usb, DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE);  // returns once the box is closed
    const auto seen = watcher.stop();
    // Restored before the ASSERT, which leaves the test on failure and would otherwise pass
    // "Fehler" on to later tests.
    ui::Application().SetErrorTitle(L"Error");
    ASSERT_TRUE(seen) << "the error was not shown";
    EXPECT_EQ(seen->text, L"The port list could not be read.");
    EXPECT_EQ(seen->caption, L"Fehler");

    // Still working.
    SendChange(usb, DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE);
    // The count of 1 shows that the exception from the arrival handler neither escaped nor stopped
    // later messages from being delivered.
    EXPECT_EQ(removals, 1);
}

}  // namespace
