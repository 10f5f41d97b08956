// Test helper: device instances made through SetupAPI in the test prefix,
// with the hardware IDs a test gives them, removed again at the end; and the
// values the stand-in driver update (fixtures/newdev) reads and records on a
// device's key.
#pragma once
#include <windows.h>
#include <setupapi.h>

#include <optional>
#include <string>
#include <vector>

#include "win/DeviceList.h"

namespace testenv {

// The registry key of a device instance below HKEY_LOCAL_MACHINE.
inline std::string DeviceKey(const std::string& instanceId) { return "System\\CurrentControlSet\\Enum\\" + instanceId; }

class DeviceInstances {
public:
    DeviceInstances() = default;
    ~DeviceInstances() {
        for (const auto& id : m_created) {
            win::DeviceInfoList set(::SetupDiCreateDeviceInfoList(nullptr, nullptr));
            SP_DEVINFO_DATA d{};
            d.cbSize = sizeof d;
            if (::SetupDiOpenDeviceInfoA(set.get(), id.c_str(), nullptr, 0, &d)) ::SetupDiRemoveDevice(set.get(), &d);
            ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, DeviceKey(id).c_str());
        }
    }
    DeviceInstances(const DeviceInstances&) = delete;
    DeviceInstances& operator=(const DeviceInstances&) = delete;

    // A registered (present) printer-class device; the instance ID in upper
    // case, as the system keeps it. No hardware IDs: a device without any.
    // On failure the error is the thread's last error.
    [[nodiscard]] bool Create(const std::string& instanceId, const std::vector<std::string>& hwids) {
        // The printer class: the class real printer instances carry.
        static const GUID printerClass = {0x4d36e979, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
        win::DeviceInfoList set(::SetupDiCreateDeviceInfoList(&printerClass, nullptr));
        if (!set) return false;
        SP_DEVINFO_DATA d{};
        d.cbSize = sizeof d;
        if (!::SetupDiCreateDeviceInfoA(set.get(), instanceId.c_str(), &printerClass, nullptr, nullptr, 0, &d))
            return false;
        m_created.push_back(instanceId);
        if (!hwids.empty()) {
            std::string list;
            for (const auto& h : hwids) list.append(h).push_back('\0');
            list.push_back('\0');
            if (!::SetupDiSetDeviceRegistryPropertyA(set.get(), &d, SPDRP_HARDWAREID,
                                                     reinterpret_cast<const BYTE*>(list.data()),
                                                     static_cast<DWORD>(list.size())))
                return false;
        }
        return ::SetupDiRegisterDeviceInfo(set.get(), &d, 0, nullptr, nullptr, nullptr) != FALSE;
    }

    [[nodiscard]] bool Created(const std::string& instanceId) const {
        for (const auto& id : m_created)
            if (id == instanceId) return true;
        return false;
    }

private:
    std::vector<std::string> m_created;
};

// A REG_DWORD on the device's key: how the stand-in driver update answers
// for it ("FixtureError", "FixtureRestart").
inline bool SetDeviceValue(const std::string& instanceId, const char* name, DWORD value) {
    win::RegKey key;
    return ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, DeviceKey(instanceId).c_str(), 0, KEY_SET_VALUE, key.put()) ==
               ERROR_SUCCESS &&
           ::RegSetValueExA(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
               ERROR_SUCCESS;
}

// What the stand-in driver update recorded on the device when it updated
// it: the INF path as it was handed over and the flags. None: not updated.
struct DriverUpdate {
    std::string inf;
    DWORD flags = 0;
};
inline std::optional<DriverUpdate> ReadDriverUpdate(const std::string& instanceId) {
    win::RegKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, DeviceKey(instanceId).c_str(), 0, KEY_QUERY_VALUE, key.put()) !=
        ERROR_SUCCESS)
        return std::nullopt;
    char inf[1024] = {};
    DWORD size = sizeof inf - 1, type = 0;
    if (::RegQueryValueExA(key.get(), "FixtureInf", nullptr, &type, reinterpret_cast<BYTE*>(inf), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    DriverUpdate update{inf, 0};
    size = sizeof update.flags;
    ::RegQueryValueExA(key.get(), "FixtureFlags", nullptr, &type, reinterpret_cast<BYTE*>(&update.flags), &size);
    return update;
}

// True when the system's driver update in this prefix is the stand-in.
inline bool DriverUpdateIsTheStandIn() {
    const HMODULE newdev = ::LoadLibraryW(L"newdev.dll");
    const bool standIn = newdev && ::GetProcAddress(newdev, "OrvNewdevFixture") != nullptr;
    if (newdev) ::FreeLibrary(newdev);
    return standIn;
}

}  // namespace testenv
