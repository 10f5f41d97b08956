// The USB printer support library DER_ER.DLL over SetupAPI, with USB printer interfaces made in the test prefix.
#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
#include <usbprint.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SpoolerTestEnv.h"
#include "system/UsbPort.h"
#include "testing/WineTestEnv.h"

namespace {

// A device in the prefix with a USB printer interface and, when given, the
// port name the USB printing class would have stored; removed at the end.
class TUsbPrinterDevice {
public:
    explicit TUsbPrinterDevice(const std::wstring& portName) {
        m_set = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PRINTER, nullptr);
        if (m_set == INVALID_HANDLE_VALUE) return;
        m_device.cbSize = sizeof m_device;
        if (!SetupDiCreateDeviceInfoW(m_set, L"ORVANDELUSBTEST", &GUID_DEVCLASS_PRINTER, nullptr, nullptr,
                                      DICD_GENERATE_ID, &m_device) ||
            !SetupDiRegisterDeviceInfo(m_set, &m_device, 0, nullptr, nullptr, nullptr))
            return;
        m_registered = true;
        SP_DEVICE_INTERFACE_DATA iface{};
        iface.cbSize = sizeof iface;
        if (!SetupDiCreateDeviceInterfaceW(m_set, &m_device, &GUID_DEVINTERFACE_USBPRINT, nullptr, 0, &iface) ||
            !Activate(iface))
            return;
        if (!portName.empty()) {
            HKEY key = SetupDiCreateDevRegKeyW(m_set, &m_device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
            if (key == INVALID_HANDLE_VALUE) return;
            const LSTATUS rc = RegSetValueExW(key, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(portName.c_str()),
                                              static_cast<DWORD>((portName.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
            if (rc != ERROR_SUCCESS) return;
        }
        m_ready = true;
    }
    ~TUsbPrinterDevice() {
        if (m_registered) SetupDiRemoveDevice(m_set, &m_device);
        if (m_set != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(m_set);
    }
    bool Ready() const { return m_ready; }

private:
    // What the USB printing class driver does when the printer arrives: the
    // interface's symbolic link becomes active, so a search for present
    // interfaces finds it.
    bool Activate(SP_DEVICE_INTERFACE_DATA& iface) {
        BYTE buffer[1024] = {};
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer);
        detail->cbSize = sizeof *detail;
        if (!SetupDiGetDeviceInterfaceDetailW(m_set, &iface, detail, sizeof buffer, nullptr, nullptr)) return false;
        std::wstring link = detail->DevicePath;
        for (auto& c : link)
            if (c == L'\\') c = L'#';
        const std::wstring control = L"System\\CurrentControlSet\\Control\\DeviceClasses\\"
                                     L"{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\\" + link + L"\\#\\Control";
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, control.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return false;
        const DWORD linked = 1;
        const LSTATUS rc = RegSetValueExW(key, L"Linked", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&linked), sizeof linked);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    HDEVINFO m_set = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA m_device{};
    bool m_registered = false, m_ready = false;
};

struct Reported {
    std::string port, id;
};

std::vector<Reported> Refresh(const TDerErCalls& derEr) {
    std::vector<Reported> all;
    const int count = derEr.USBPrintRefresh();
    for (int i = 0; i < count; ++i) {
        char port[512] = {}, id[512] = {};
        EXPECT_EQ(derEr.GetUSBHWID(i, port, sizeof port, id, sizeof id), 1);
        all.push_back({port, id});
    }
    return all;
}

TEST(DerEr, ReportsUsbPrinterInterfacesWithTheirPorts) {
    const TDerErCalls derEr = LoadDerErFrom({testenv::WinePath(ORV_DERER_DIR)});
    const std::wstring port = spoolertest::UniqueName(L"USB").substr(0, 40);
    const std::string narrowPort(port.begin(), port.end());
    TUsbPrinterDevice printer(port), noPort(L"");
    ASSERT_TRUE(printer.Ready());
    ASSERT_TRUE(noPort.Ready());

    const auto all = Refresh(derEr);
    int ours = 0;
    for (const auto& r : all) {
        EXPECT_FALSE(r.port.empty());  // a printer without a port is not reported
        if (r.port == narrowPort) {
            ++ours;
            EXPECT_EQ(r.id, "");  // no device answers the get-ID request in the prefix
        }
    }
    EXPECT_EQ(ours, 1);

    // Texts are cut to the caller's buffers and stay zero-terminated.
    int index = -1;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].port == narrowPort) index = static_cast<int>(i);
    ASSERT_GE(index, 0);
    char small[4];
    std::memset(small, '#', sizeof small);
    char id[8] = {};
    EXPECT_EQ(derEr.GetUSBHWID(index, small, sizeof small, id, sizeof id), 1);
    EXPECT_EQ(std::string(small), narrowPort.substr(0, 3));

    // An index out of range leaves the buffers alone.
    char untouched[8] = "same";
    EXPECT_EQ(derEr.GetUSBHWID(static_cast<int>(all.size()), untouched, sizeof untouched, id, sizeof id), 0);
    EXPECT_EQ(derEr.GetUSBHWID(-1, untouched, sizeof untouched, id, sizeof id), 0);
    EXPECT_STREQ(untouched, "same");
}

}  // namespace
