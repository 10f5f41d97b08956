// Device-install library: registers INF files, finds device instances by
// hardware ID (repairing their port name), installs Plug and Play drivers.
#include "core/HardwareIdMatch.h"
#include "devsetup/DevSetupApi.h"
#include "win/DeviceList.h"
#include "win/Handle.h"

#include <windows.h>
#include <cfgmgr32.h>
#include <newdev.h>
#include <setupapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One copy per loaded library, zero at load.
struct ModuleState {
    BOOL DebugMode;
    BOOL ShowErrors;
    BOOL AcceptRootDevices;
    HWND OwnerWindow;
    DWORD LastReportedError;
    HINSTANCE Module;
};
ModuleState g_state{};

enum StringId : UINT { IDS_FAIL_TEXT = 1, IDS_FAIL_CODE = 2, IDS_ERROR_CAPTION = 3 };

constexpr size_t kFailureTextChars = 300;
constexpr DWORD kSystemTextChars = 200;
constexpr DWORD kInstanceIdFirstRead = 100;

core::LeadByteTable AnsiLeadBytes() {
    core::LeadByteTable lead{};
    for (int b = 0; b < 256; ++b) lead[b] = ::IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE;
    return lead;
}

std::string LoadText(UINT id) {
    char buffer[256];
    const int n = ::LoadStringA(g_state.Module, id, buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

void DebugBox(const char* text) {
    if (g_state.DebugMode) ::MessageBoxA(g_state.OwnerWindow, text, "debug", MB_OK);
}

void DebugLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    ::OutputDebugStringA(line.c_str());
}

// Records the thread's last error as the last reported failure, shows it when
// asked to, and leaves it as the thread's last error.
DWORD ReportFailure(const char* operation, HWND owner = nullptr) {
    const DWORD code = ::GetLastError();
    g_state.LastReportedError = code;

    char systemText[kSystemTextChars] = {};
    const DWORD found = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), systemText, kSystemTextChars, nullptr);
    // The formats come from this library's own string table.
    char formatted[1024] = {};
    if (found > 0)
        std::snprintf(formatted, sizeof formatted, LoadText(IDS_FAIL_TEXT).c_str(), operation, systemText);
    else
        std::snprintf(formatted, sizeof formatted, LoadText(IDS_FAIL_CODE).c_str(), operation, static_cast<unsigned>(code));
    const std::string text(core::CutToBytes(formatted, kFailureTextChars - 1, AnsiLeadBytes()));

    if (g_state.ShowErrors)
        ::MessageBoxA(owner ? owner : g_state.OwnerWindow, text.c_str(), LoadText(IDS_ERROR_CAPTION).c_str(), MB_ICONERROR);
    ::SetLastError(code);
    return code;
}

// The device's hardware-ID list, or the error of the read (ERROR_INVALID_DATA: it has none).
DWORD ReadHardwareIds(HDEVINFO set, SP_DEVINFO_DATA& device, std::vector<char>& list, DWORD& size) {
    DWORD type = 0, required = 0;
    size = 0;
    BOOL ok = ::SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_HARDWAREID, &type, nullptr, 0, &required);
    DWORD error = ok ? 0 : ::GetLastError();
    // The list may grow between the calls: ask again while it does, within reason.
    for (int attempt = 0; error == ERROR_INSUFFICIENT_BUFFER && attempt < 8; ++attempt) {
        // Nothing to read (an empty list, or a device removed since the set was made): no hardware IDs.
        if (required == 0) return ERROR_INVALID_DATA;
        // Two spare zero bytes keep the list closed whatever the device stored.
        list.assign(static_cast<size_t>(required) + 2, '\0');
        ok = ::SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_HARDWAREID, &type,
                                                 reinterpret_cast<BYTE*>(list.data()), required, &required);
        error = ok ? 0 : ::GetLastError();
    }
    if (ok) size = list.empty() ? 0 : std::min<DWORD>(required, static_cast<DWORD>(list.size() - 2));
    return error;
}

// The full instance ID: IDs of 100 characters and more are read again at their size.
bool ReadInstanceId(HDEVINFO set, SP_DEVINFO_DATA& device, std::string& id) {
    std::vector<char> buffer(kInstanceIdFirstRead, '\0');
    DWORD required = 0;
    if (!::SetupDiGetDeviceInstanceIdA(set, &device, buffer.data(), kInstanceIdFirstRead, &required)) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || required <= kInstanceIdFirstRead) return false;
        buffer.assign(static_cast<size_t>(required) + 1, '\0');
        if (!::SetupDiGetDeviceInstanceIdA(set, &device, buffer.data(), required, &required)) return false;
    }
    buffer.back() = '\0';
    id = buffer.data();
    return true;
}

// Gives a device without a "Device Parameters" key one, with the port name its
// instance ID implies. An existing key is left alone. Returns true when the
// device was dropped from the set because the key could not be created (and
// the set let it go: a refused removal leaves it where it was).
bool RepairPortName(HDEVINFO set, SP_DEVINFO_DATA& device, const std::string& instanceId) {
    const std::string path = "system\\CurrentControlSet\\Enum\\" + instanceId + "\\Device Parameters";
    win::RegKey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS) return false;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        // Drops the device from this list only; the device itself is untouched.
        return ::SetupDiDeleteDeviceInfo(set, &device) != FALSE;
    }
    // Only the characters are written, without a terminating zero.
    if (const auto port = core::PortNameForInstance(instanceId))
        ::RegSetValueExA(key.get(), "PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(port->data()),
                         static_cast<DWORD>(port->size()));
    return false;
}

DWORD CountDevices(HDEVINFO set) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    DWORD count = 0;
    while (::SetupDiEnumDeviceInfo(set, count, &device)) ++count;
    return count;
}

BOOL FindExistDevice(LPCSTR wantedHwid, LPSTR foundHwid, LPSTR foundInstanceId) {
    DebugBox("FuncFindExistDevice()<<<");

    // No USB class on this system: nothing to look for.
    DWORD guidCount = 0;
    if (::SetupDiClassGuidsFromNameA("USB", nullptr, 0, &guidCount) || ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        if (guidCount == 0) return FALSE;
    }

    // Every class and also devices not attached now: an unplugged printer installed before still counts.
    win::DeviceInfoList set(::SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES));
    if (!set) {
        ReportFailure("GetClassDevs(All Present Devices)");
        return FALSE;
    }

    const std::string_view wanted = wantedHwid ? wantedHwid : "";
    const core::LeadByteTable lead = AnsiLeadBytes();
    DWORD walkError = ERROR_NO_MORE_ITEMS;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // The set is a snapshot: visiting each of its devices once, and once more
    // to see the end, is the longest walk there can be, whatever the system
    // answers to the removals below.
    const DWORD visitLimit = CountDevices(set.get()) + 1;
    for (DWORD index = 0, visits = 0; visits < visitLimit; ++visits) {
        if (!::SetupDiEnumDeviceInfo(set.get(), index, &device)) {
            walkError = ::GetLastError();
            break;
        }
        std::vector<char> list;
        DWORD listSize = 0;
        const DWORD readError = ReadHardwareIds(set.get(), device, list, listSize);
        if (readError == ERROR_INVALID_DATA) {  // no hardware IDs
            ++index;
            continue;
        }
        if (readError != 0) {
            ::SetLastError(readError);
            walkError = ReportFailure("GetDeviceRegistryProperty");
            break;
        }
        const std::string_view ids(list.data(), listSize);
        std::string instanceId;
        if (!core::FindHardwareIdMatch(ids, wanted, lead) || !ReadInstanceId(set.get(), device, instanceId)) {
            ++index;
            continue;
        }
        // An ID the callers' buffers cannot hold whole is never handed out cut.
        const bool found = (g_state.AcceptRootDevices || !core::IsRootInstanceId(instanceId)) &&
                           instanceId.size() < devsetup::kFoundBufferSize;
        if (found && foundHwid) {
            core::CopyToBuffer(foundHwid, devsetup::kFoundBufferSize, core::FirstListEntry(ids), lead);
            core::CopyToBuffer(foundInstanceId, devsetup::kFoundBufferSize, instanceId, lead);
        }
        const bool dropped = RepairPortName(set.get(), device, instanceId);
        if (found) {
            walkError = 0;
            break;
        }
        // A dropped device moves the ones after it down by one.
        if (!dropped) ++index;
    }

    ::SetLastError(walkError);
    if (walkError != 0 && walkError != ERROR_NO_MORE_ITEMS) ReportFailure("EnumDeviceInfo");
    const DWORD lastError = ::GetLastError();
    set.reset();
    ::SetLastError(lastError);
    return lastError == 0;
}

int DevSetup(LPCSTR infPath, LPCSTR hwid, HWND owner) {
    g_state.OwnerWindow = owner;
    DebugBox("DevSetup()<<<<<<");

    char fullInf[MAX_PATH] = {};
    const DWORD n = infPath ? ::GetFullPathNameA(infPath, MAX_PATH, fullInf, nullptr) : 0;
    const DWORD attributes = n > 0 && n < MAX_PATH ? ::GetFileAttributesA(fullInf) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (g_state.ShowErrors)
            ::MessageBoxA(g_state.OwnerWindow, infPath ? infPath : "", LoadText(IDS_ERROR_CAPTION).c_str(),
                          MB_ICONEXCLAMATION);
        return devsetup::kDevSetupFailed;
    }

    g_state.AcceptRootDevices = FALSE;
    char hardwareId[MAX_PATH] = {};
    core::CopyToBuffer(hardwareId, sizeof hardwareId, hwid ? hwid : "", AnsiLeadBytes());
    DebugLine(hardwareId);
    DebugLine(fullInf);

    BOOL restart = FALSE;
    if (!::UpdateDriverForPlugAndPlayDevicesA(g_state.OwnerWindow, hardwareId, fullInf, INSTALLFLAG_FORCE, &restart)) {
        const DWORD error = ::GetLastError();
        DebugLine("Update Driver For PlugAndPlay Devices fail !!!");
        if (error == ERROR_NO_ASSOCIATED_SERVICE) return devsetup::kDevSetupNoFunctionDriver;
        ::SetLastError(error);
        ReportFailure("Update Driver For PlugAndPlay Devices");
        return devsetup::kDevSetupFailed;
    }
    // Both texts are in code page 936: "...聯機安裝成功，需要啟動Windows。" and "...聯機安裝成功。".
    if (restart) {
        DebugLine("Update Driver For PlugAndPlay Devices "
                  "\xc2\x93\x99\x43\xb0\xb2\xd1\x62\xb3\xc9\xb9\xa6\xa3\xac\xd0\xe8\xd2\xaa\x86\xa2\x84\xd3"
                  "Windows\xa1\xa3");
        return devsetup::kDevSetupRestart;
    }
    DebugLine("Update Driver For PlugAndPlay Devices \xc2\x93\x99\x43\xb0\xb2\xd1\x62\xb3\xc9\xb9\xa6\xa1\xa3");
    return devsetup::kDevSetupInstalled;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_state.Module = instance;
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

void WINAPI SetDebugMode(BOOL on) noexcept { g_state.DebugMode = on; }
void WINAPI ShowErrorCode(BOOL on) noexcept { g_state.ShowErrors = on; }
DWORD WINAPI LastInstallErrorCode() noexcept { return g_state.LastReportedError; }
void WINAPI EnableRootID(BOOL on) noexcept { g_state.AcceptRootDevices = on; }

// Asks the system to scan for hardware changes from the root device node; failures are ignored.
void WINAPI RefreshHW() noexcept {
    DEVINST root = 0;
    if (::CM_Locate_DevNode_ExA(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL, nullptr) == CR_SUCCESS)
        ::CM_Reenumerate_DevNode_Ex(root, 0, nullptr);
}

BOOL WINAPI FuncFindExistDevice(LPCSTR wantedHwid, LPSTR foundHwid, LPSTR foundInstanceId) noexcept {
    try {
        return FindExistDevice(wantedHwid, foundHwid, foundInstanceId);
    } catch (...) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// Installs the INF's driver on every present device with the ID: callers use
// it as a presence probe (ERROR_NO_SUCH_DEVINST when no device carries it).
DWORD WINAPI DevSetup_IsInlineDeviceExist(HWND owner, LPCSTR hwid, LPCSTR infPath, DWORD installFlags) noexcept {
    BOOL restart = FALSE;
    if (::UpdateDriverForPlugAndPlayDevicesA(owner, hwid, infPath, installFlags, &restart)) return 0;
    return ::GetLastError();
}

// The port name is accepted for the callers' sake and not used.
int WINAPI FuncDevSetup(LPCSTR infPath, LPCSTR hwid, LPCSTR /*portName*/, HWND owner) noexcept {
    try {
        return DevSetup(infPath, hwid, owner);
    } catch (...) {
        return devsetup::kDevSetupFailed;
    }
}

BOOL WINAPI DevSetup_RegistryInf(LPCSTR infPath, LPCSTR sourceMedia, LPSTR oemInfName, DWORD capacity) noexcept {
    char name[MAX_PATH] = {};
    DWORD required = 0;
    const BOOL ok = ::SetupCopyOEMInfA(infPath, sourceMedia, SPOST_PATH, 0, name, MAX_PATH, &required, nullptr);
    const DWORD error = ::GetLastError();
    // A buffer no larger than the name needs is left as it is.
    if (ok && required < capacity) core::CopyToBuffer(oemInfName, capacity, name, AnsiLeadBytes());
    ::SetLastError(error);
    return ok;
}

}  // extern "C"
