// The device-install library loaded by path: its exports, resources, the
// device search over SetupAPI devices created in the prefix, INF
// registration and the install entry's checks.
#include "devsetup/DevSetupApi.h"
#include "win/DeviceList.h"
#include "win/Files.h"
#include "win/Handle.h"
#include "win/Text.h"

#include <windows.h>
#include <newdev.h>
#include <setupapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "testing/DeviceInstances.h"
#include "testing/ImportHook.h"
#include "testing/MessageBoxWatch.h"
#include "testing/ResultWindow.h"
#include "testing/TempFiles.h"
#include "testing/WineTestEnv.h"

namespace {

using namespace devsetup;

using win::DeviceInfoList;

// The library, freshly loaded: every flag off and no error reported yet.
class Library {
public:
    Library() : m_lib(::LoadLibraryW(testenv::WinePath(ORV_DEVSETUP_DLL).c_str())) {}
    [[nodiscard]] bool loaded() const { return m_lib.valid(); }
    template <typename Fn>
    Fn get(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(m_lib.get(), name)));
    }
    [[nodiscard]] HMODULE module() const { return m_lib.get(); }

    BOOL Find(const std::string& wanted, char* hwid, char* instance) const {
        return get<FuncFindExistDeviceFn>("FuncFindExistDevice")(wanted.c_str(), hwid, instance);
    }
    int Install(const char* inf, const char* hwid) const {
        return get<FuncDevSetupFn>("FuncDevSetup")(inf, hwid, "LPT1:", nullptr);
    }
    void EnableRoot(BOOL on) const { get<EnableRootIDFn>("EnableRootID")(on); }
    DWORD LastError() const { return get<LastInstallErrorCodeFn>("LastInstallErrorCode")(); }

private:
    win::Library m_lib;
};

// A temporary folder with a small printer INF in it, removed at the end.
class TempInf {
public:
    TempInf() {
        const std::string text =
            "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n"
            "ClassGuid={4D36E979-E325-11CE-BFC1-08002BE10318}\r\nProvider=Orvandel\r\n";
        EXPECT_TRUE(win::WriteWholeFile(m_inf, text.data(), text.size()));
    }
    [[nodiscard]] std::string inf() const { return win::toAnsi(m_inf); }
    [[nodiscard]] std::string dir() const { return win::toAnsi(m_dir.Path()); }

private:
    testenv::TempFolder m_dir;
    std::wstring m_inf = m_dir.Path() + L"\\orvtest.inf";
};

// Windows always has the USB device class; a fresh Wine prefix may not, and
// the search gives up at once without it.
void RegisterUsbClass() {
    win::RegKey key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                "System\\CurrentControlSet\\Control\\Class\\{36FC9E60-C465-11CF-8056-444553540000}", 0,
                                nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExA(key.get(), "Class", 0, REG_SZ, reinterpret_cast<const BYTE*>("USB"), 4), ERROR_SUCCESS);
}

std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

using testenv::DeviceKey;

// What "Device Parameters" of a device holds: whether the key exists, and
// "PortName" exactly as stored.
struct DeviceParameters {
    bool exists = false;
    bool hasPortName = false;
    DWORD type = 0;
    std::wstring portName;  // the stored characters, a terminating zero included if one was stored
};

DeviceParameters ReadDeviceParameters(const std::string& instanceId) {
    DeviceParameters p;
    win::RegKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, win::fromAnsi(DeviceKey(instanceId) + "\\Device Parameters").c_str(), 0,
                        KEY_READ, key.put()) != ERROR_SUCCESS)
        return p;
    p.exists = true;
    // The size alone first: with room to spare, a read appends a zero of its own.
    DWORD size = 0;
    if (::RegQueryValueExW(key.get(), L"PortName", nullptr, &p.type, nullptr, &size) != ERROR_SUCCESS) return p;
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (::RegQueryValueExW(key.get(), L"PortName", nullptr, &p.type, reinterpret_cast<BYTE*>(data.data()), &size) ==
        ERROR_SUCCESS) {
        p.hasPortName = true;
        p.portName = data.substr(0, size / sizeof(wchar_t));
    }
    return p;
}

// Device instances made through SetupAPI for one test, with hardware IDs
// unique to this run, removed again at the end.
class DevSetupDevices : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_lib.loaded());
        RegisterUsbClass();
        const std::string usbModel = m_tag + "ModelABCD";
        m_usbHwid = "USBPRINT\\" + usbModel;
        // Instance IDs in upper case, as the system keeps them.
        m_usbId = Upper("USBPRINT\\" + usbModel + "\\7&2C6B&0&USB001");
        // Sorts before the USB printer: the search walks past a device without IDs first.
        m_noIdsId = Upper("USBPRINT\\" + m_tag + "AaaNoIds\\7&1&0&USB004");
        m_lptModel = m_tag + "ModelLPT";
        m_lptId = Upper("LPTENUM\\" + m_lptModel + "\\1&79F5D87&0&LPT2");
        m_rootModel = m_tag + "ModelRoot";
        m_rootId = Upper("ROOT\\" + m_tag + "\\0000");
        m_keptModel = m_tag + "ModelKept";
        m_keptId = Upper("USBPRINT\\" + m_keptModel + "\\7&5&0&USB002");
        m_longModel = m_tag + "ModelLong";
        m_longId = Upper("USBPRINT\\" + m_longModel + std::string(130, 'x') + "\\7&9&0&USB007");

        CreateDevice(m_noIdsId, {});
        CreateDevice(m_usbId, {m_usbHwid, usbModel});
        CreateDevice(m_lptId, {"LPTENUM\\" + m_lptModel});
        CreateDevice(m_rootId, {m_rootModel});
        CreateDevice(m_keptId, {"USBPRINT\\" + m_keptModel});
        CreateDevice(m_longId, {"USBPRINT\\" + m_longModel});
        win::RegKey kept;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, (DeviceKey(m_keptId) + "\\Device Parameters").c_str(), 0,
                                    nullptr, 0, KEY_ALL_ACCESS, nullptr, kept.put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueExA(kept.get(), "PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>("USB099"), 7),
                  ERROR_SUCCESS);
    }

    void TearDown() override {
        for (const auto& key : m_volatile) ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, DeviceKey(key).c_str());
    }

    // A device whose instance key is volatile: below it only volatile keys
    // can be created, so its "Device Parameters" key never can.
    void CreateVolatileDevice(const std::string& deviceKey, const std::string& hwid) {
        win::RegKey device, instance;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, DeviceKey(deviceKey).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                    KEY_ALL_ACCESS, nullptr, device.put(), nullptr),
                  ERROR_SUCCESS);
        m_volatile.push_back(deviceKey);
        ASSERT_EQ(::RegCreateKeyExA(device.get(), "0000", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                    instance.put(), nullptr),
                  ERROR_SUCCESS);
        const std::string guid = "{4D36E979-E325-11CE-BFC1-08002BE10318}";
        ASSERT_EQ(::RegSetValueExA(instance.get(), "ClassGUID", 0, REG_SZ, reinterpret_cast<const BYTE*>(guid.c_str()),
                                   static_cast<DWORD>(guid.size() + 1)),
                  ERROR_SUCCESS);
        const std::string list = hwid + std::string(2, '\0');
        ASSERT_EQ(::RegSetValueExA(instance.get(), "HardwareID", 0, REG_MULTI_SZ,
                                   reinterpret_cast<const BYTE*>(list.data()), static_cast<DWORD>(list.size())),
                  ERROR_SUCCESS);
    }

    void CreateDevice(const std::string& instanceId, const std::vector<std::string>& hwids) {
        ASSERT_TRUE(m_devices.Create(instanceId, hwids)) << instanceId << " error " << ::GetLastError();
    }

    // Out buffers of the callers' size, filled with a mark to see what was written.
    struct Buffers {
        char hwid[kFoundBufferSize];
        char instance[kFoundBufferSize];
        Buffers() {
            std::memset(hwid, 'X', sizeof hwid);
            std::memset(instance, 'X', sizeof instance);
        }
        [[nodiscard]] bool untouched() const {
            for (size_t i = 0; i < kFoundBufferSize; ++i)
                if (hwid[i] != 'X' || instance[i] != 'X') return false;
            return true;
        }
    };

    Library m_lib;
    const std::string m_tag = "Orv" + std::to_string(::GetCurrentProcessId()) + "T" + std::to_string(::GetTickCount());
    std::string m_usbHwid, m_usbId, m_noIdsId, m_lptModel, m_lptId, m_rootModel, m_rootId, m_keptModel, m_keptId,
        m_longModel, m_longId;
    testenv::DeviceInstances m_devices;
    std::vector<std::string> m_volatile;
};

TEST_F(DevSetupDevices, FindsByTheEndOfAHardwareId) {
    struct Case {
        std::string wanted;
        const std::string* hwid;      // expected first hardware ID, null when nothing is found
        const std::string* instance;  // expected instance ID
    };
    const std::string lptHwid = "LPTENUM\\" + m_lptModel;
    const Case cases[] = {
        {m_tag + "ModelABCD", &m_usbHwid, &m_usbId},         // ends an entry: the first entry is handed back
        {m_usbHwid, &m_usbHwid, &m_usbId},                   // the whole entry
        {m_lptModel, &lptHwid, &m_lptId},                    // a parallel printer
        {m_tag + "modelabcd", nullptr, nullptr},             // case-sensitive
        {m_tag + "ModelABC", nullptr, nullptr},              // a prefix of an entry is no match
        {"USBPRINT\\" + m_tag + "Model", nullptr, nullptr},  // nor is its beginning
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        Buffers b;
        const BOOL found = m_lib.Find(c.wanted, b.hwid, b.instance);
        const DWORD error = ::GetLastError();
        if (c.hwid) {
            EXPECT_TRUE(found);
            EXPECT_EQ(error, 0u);
            EXPECT_EQ(std::string(b.hwid), *c.hwid);
            EXPECT_EQ(std::string(b.instance), *c.instance);
        } else {
            EXPECT_FALSE(found);
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
            EXPECT_TRUE(b.untouched());
        }
    }
    EXPECT_EQ(m_lib.LastError(), 0u);  // running out of devices is not a reported failure
}

TEST_F(DevSetupDevices, WalksPastADeviceWithoutHardwareIds) {
    // The device without IDs comes first in the walk.
    DeviceInfoList set(::SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES));
    ASSERT_TRUE(set.valid());
    int noIdsAt = -1, usbAt = -1;
    SP_DEVINFO_DATA d{};
    d.cbSize = sizeof d;
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set.get(), i, &d); ++i) {
        char id[512] = {};
        ::SetupDiGetDeviceInstanceIdA(set.get(), &d, id, sizeof id, nullptr);
        if (_stricmp(id, m_noIdsId.c_str()) == 0) noIdsAt = static_cast<int>(i);
        if (_stricmp(id, m_usbId.c_str()) == 0) usbAt = static_cast<int>(i);
    }
    ASSERT_GE(noIdsAt, 0);
    ASSERT_GT(usbAt, noIdsAt);

    Buffers b;
    EXPECT_TRUE(m_lib.Find(m_usbHwid, b.hwid, b.instance));
    EXPECT_EQ(std::string(b.instance), m_usbId);
}

TEST_F(DevSetupDevices, NullHardwareIdBufferStillFindsAndCopiesNothing) {
    Buffers b;
    EXPECT_TRUE(m_lib.Find(m_usbHwid, nullptr, b.instance));
    EXPECT_EQ(::GetLastError(), 0u);
    EXPECT_TRUE(b.untouched());
}

TEST_F(DevSetupDevices, CreatesDeviceParametersWithThePortName) {
    const struct {
        std::string wanted;
        const std::string* instance;
        std::wstring portName;  // exactly what is stored
    } cases[] = {
        {m_usbHwid, &m_usbId, L"USB001"},                         // the last six characters, no terminating zero
        {m_lptModel, &m_lptId, L"LPT1:"},                         // whatever the real parallel port is
        {"USBPRINT\\" + m_keptModel, &m_keptId, L"USB099"},            // an existing key is left alone
        {"USBPRINT\\" + m_longModel, &m_longId, L"USB007"},       // a long instance ID, read whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.instance);
        Buffers b;
        ASSERT_TRUE(m_lib.Find(c.wanted, b.hwid, b.instance));
        EXPECT_EQ(std::string(b.instance), *c.instance);
        const auto p = ReadDeviceParameters(*c.instance);
        EXPECT_TRUE(p.exists);
        EXPECT_TRUE(p.hasPortName);
        EXPECT_EQ(p.type, static_cast<DWORD>(REG_SZ));
        // The library writes the characters alone; the registry may close the text with a zero of its own.
        EXPECT_TRUE(p.portName == c.portName || p.portName == c.portName + L'\0') << win::toUtf8(p.portName);
    }
    EXPECT_GE(m_longId.size(), 100u);
}

// Removals of devices from the search's own list, counted; refused while asked
// to (the system refuses to drop a device it holds locked). Refusals stop after
// a hundred so that a walk that keeps returning to the device still ends.
std::atomic<int> g_removals{0};
std::atomic<bool> g_refuseRemovals{false};
decltype(&SetupDiDeleteDeviceInfo) g_removeDevice = nullptr;

BOOL WINAPI CountedRemoval(HDEVINFO set, PSP_DEVINFO_DATA device) {
    if (++g_removals <= 100 && g_refuseRemovals) {
        ::SetLastError(ERROR_DEVINFO_DATA_LOCKED);
        return FALSE;
    }
    return g_removeDevice(set, device);
}

TEST_F(DevSetupDevices, DeviceWhoseParametersCannotBeCreated) {
    // A root device (never found while root IDs are off) whose port-name
    // repair fails, before a USB printer with the same ID at its end: the
    // search tries to drop the first from its list once and walks on.
    const std::string model = m_tag + "ModelVol";
    const std::string rootKey = Upper("ROOT\\" + m_tag + "VOL");
    CreateVolatileDevice(rootKey, "ROOT\\" + model);
    const std::string usbId = Upper("USBPRINT\\" + model + "\\7&3&0&USB003");
    testenv::ImportHook hook(m_lib.module(), "setupapi.dll", "SetupDiDeleteDeviceInfo",
                             reinterpret_cast<const void*>(&CountedRemoval));
    ASSERT_TRUE(hook.installed());
    g_removeDevice = hook.original<decltype(&SetupDiDeleteDeviceInfo)>();

    const struct {
        const char* name;
        bool refuse;
        bool withUsbPrinter;
    } cases[] = {
        {"the removal is refused", true, false},
        {"the removal is refused, a match after it", true, true},
        {"the removal is done, a match after it", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withUsbPrinter && !m_devices.Created(usbId)) CreateDevice(usbId, {"USBPRINT\\" + model});
        g_removals = 0;
        g_refuseRemovals = c.refuse;
        Buffers b;
        const BOOL found = m_lib.Find(model, b.hwid, b.instance);
        const DWORD error = ::GetLastError();
        EXPECT_EQ(g_removals.load(), 1);
        if (c.withUsbPrinter) {
            EXPECT_TRUE(found);
            EXPECT_EQ(std::string(b.instance), usbId);
        } else {
            EXPECT_FALSE(found);
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
            EXPECT_TRUE(b.untouched());
        }
        EXPECT_FALSE(ReadDeviceParameters(rootKey + "\\0000").exists);
    }
    EXPECT_EQ(m_lib.LastError(), 0u);  // neither the repair nor a refused removal is a reported failure
}

TEST_F(DevSetupDevices, RootDevicesOnlyAfterEnableRootIdUntilTheNextInstall) {
    TempInf inf;
    Buffers b;
    EXPECT_FALSE(m_lib.Find(m_rootModel, b.hwid, b.instance));
    EXPECT_TRUE(b.untouched());
    // The match still got its "Device Parameters" key, with no port name for a root device.
    const auto p = ReadDeviceParameters(m_rootId);
    EXPECT_TRUE(p.exists);
    EXPECT_FALSE(p.hasPortName);

    m_lib.EnableRoot(TRUE);
    EXPECT_TRUE(m_lib.Find(m_rootModel, b.hwid, b.instance));
    EXPECT_EQ(std::string(b.hwid), m_rootModel);
    EXPECT_EQ(std::string(b.instance), m_rootId);

    ASSERT_EQ(m_lib.Install(inf.inf().c_str(), m_rootModel.c_str()), kDevSetupInstalled);
    Buffers after;
    EXPECT_FALSE(m_lib.Find(m_rootModel, after.hwid, after.instance));
    EXPECT_TRUE(after.untouched());
}

TEST(DevSetupLibrary, ExportsVersionAndStrings) {
    Library lib;
    ASSERT_TRUE(lib.loaded());
    for (const char* name : {"SetDebugMode", "ShowErrorCode", "LastInstallErrorCode", "EnableRootID", "RefreshHW",
                             "FuncFindExistDevice", "DevSetup_IsInlineDeviceExist", "FuncDevSetup",
                             "DevSetup_RegistryInf"}) {
        EXPECT_NE(lib.get<FARPROC>(name), nullptr) << name;
    }

    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(lib.module(), path, MAX_PATH);
    DWORD ignored = 0;
    std::vector<BYTE> info(::GetFileVersionInfoSizeW(path, &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(path, 0, static_cast<DWORD>(info.size()), info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010004u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x0004000Cu);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010004u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000000u);
    wchar_t* comment = nullptr;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\Comments", reinterpret_cast<void**>(&comment),
                                 &size));
    EXPECT_STREQ(comment, L"Printer Install For 32/64Bit Windows");

    // Strings 1-4 live in the first block of the string table, one copy per language.
    const struct { WORD lang; const wchar_t* texts[4]; } tables[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
         {L"%s fail: %s\n", L"%s fail: (0x%08X)\n", L"Error", L"Can not find the INF file!"}},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
         {L"%s 失败: %s\n", L"%s 失败: (0x%08X)\n", L"错误", L"找不到文件!"}},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.lang);
        HRSRC block = ::FindResourceExW(lib.module(), RT_STRING, MAKEINTRESOURCEW(1), t.lang);
        ASSERT_NE(block, nullptr);
        auto* p = static_cast<const WCHAR*>(::LockResource(::LoadResource(lib.module(), block)));
        for (int id = 0; id < 5; ++id) {  // counted strings: length, then the characters
            const std::wstring text(p + 1, *p);
            if (id > 0) {
                EXPECT_EQ(text, t.texts[id - 1]) << "string " << id;
            }
            p += 1 + *p;
        }
    }
}

TEST(DevSetupLibrary, RegistryInfCopiesTheNameOnlyIntoALargerBuffer) {
    Library lib;
    ASSERT_TRUE(lib.loaded());
    const auto registryInf = lib.get<DevSetup_RegistryInfFn>("DevSetup_RegistryInf");
    TempInf inf;

    char name[512] = {};
    ::SetLastError(0);
    ASSERT_TRUE(registryInf(inf.inf().c_str(), nullptr, name, sizeof name)) << ::GetLastError();
    const std::string copy = name;
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string infFolder = std::string(windows) + "\\inf\\";
    EXPECT_EQ(_strnicmp(copy.c_str(), infFolder.c_str(), infFolder.size()), 0) << copy;
    EXPECT_EQ(_stricmp(copy.c_str() + copy.size() - 4, ".inf"), 0) << copy;

    // The required size counts the terminating zero: a buffer of exactly that size is left alone.
    const DWORD required = static_cast<DWORD>(copy.size() + 1);
    const struct { DWORD capacity; bool copied; } cases[] = {
        {required + 1, true}, {required, false}, {required - 1, false}, {1, false}, {0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        std::vector<char> buffer(600, 'X');
        EXPECT_TRUE(registryInf(inf.inf().c_str(), inf.dir().c_str(), buffer.data(), c.capacity));
        if (c.copied)
            EXPECT_EQ(std::string(buffer.data()), copy);
        else
            EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(600, 'X'));
    }

    std::vector<char> buffer(600, 'X');
    EXPECT_FALSE(registryInf((inf.dir() + "\\missing.inf").c_str(), nullptr, buffer.data(), 512));
    EXPECT_NE(::GetLastError(), 0u);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), std::string(600, 'X'));

    const std::string file = copy.substr(copy.find_last_of('\\') + 1);
    if (!::SetupUninstallOEMInfA(file.c_str(), SUOI_FORCEDELETE, nullptr)) ::DeleteFileA(copy.c_str());
}

TEST(DevSetupLibrary, InstallNeedsAnExistingInfFile) {
    Library lib;
    ASSERT_TRUE(lib.loaded());
    TempInf inf;
    const std::string missing = inf.dir() + "\\missing.inf";
    for (const std::string& path : {missing, inf.dir(), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(lib.Install(path.c_str(), "USBPRINT\\OrvNoSuchModel"), kDevSetupFailed);
        EXPECT_EQ(lib.LastError(), 0u);  // not a reported failure
    }
    EXPECT_EQ(lib.get<FuncDevSetupFn>("FuncDevSetup")(nullptr, nullptr, nullptr, nullptr), kDevSetupFailed);

    // With error display on, the box shows the path as it was given.
    lib.get<ShowErrorCodeFn>("ShowErrorCode")(TRUE);
    testenv::BoxWatcher watcher;
    EXPECT_EQ(lib.Install(missing.c_str(), "USBPRINT\\OrvNoSuchModel"), kDevSetupFailed);
    const auto box = watcher.stop();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, win::fromAnsi(missing));
    EXPECT_TRUE(box->caption == L"Error" || box->caption == L"错误");  // in the user's language
    EXPECT_EQ(lib.LastError(), 0u);
}

// The driver update in the test prefix is the stand-in that answers from the
// device list (fixtures/newdev): no device with the ID fails, a device with
// it is updated, with the answer the device's key scripts.
TEST_F(DevSetupDevices, InstallResults) {
    ASSERT_TRUE(testenv::DriverUpdateIsTheStandIn());
    TempInf inf;
    const std::string restartHwid = "USBPRINT\\" + m_tag + "Restart", noServiceHwid = "USBPRINT\\" + m_tag + "NoService",
                      refusedHwid = "USBPRINT\\" + m_tag + "Refused";
    const std::string restartId = Upper(restartHwid + "\\7&1&0&USB011"), noServiceId = Upper(noServiceHwid + "\\7&1&0&USB012"),
                      refusedId = Upper(refusedHwid + "\\7&1&0&USB013");
    CreateDevice(restartId, {restartHwid});
    CreateDevice(noServiceId, {noServiceHwid});
    CreateDevice(refusedId, {refusedHwid});
    ASSERT_TRUE(testenv::SetDeviceValue(restartId, "FixtureRestart", 1));
    ASSERT_TRUE(testenv::SetDeviceValue(noServiceId, "FixtureError", ERROR_NO_ASSOCIATED_SERVICE));
    ASSERT_TRUE(testenv::SetDeviceValue(refusedId, "FixtureError", ERROR_ACCESS_DENIED));

    // In this order: the last reported code is kept until the next report.
    const struct {
        const char* name;
        std::string hwid;
        int result;
        DWORD lastReported;
    } cases[] = {
        {"installed", m_usbHwid, kDevSetupInstalled, 0},
        {"installed, restart needed", restartHwid, kDevSetupRestart, 0},
        {"no function driver: not reported", noServiceHwid, kDevSetupNoFunctionDriver, 0},
        {"no device carries the ID", "USBPRINT\\" + m_tag + "Nothing", kDevSetupFailed, ERROR_NO_SUCH_DEVINST},
        {"the system refuses", refusedHwid, kDevSetupFailed, ERROR_ACCESS_DENIED},
        {"a success keeps the last reported code", m_usbHwid, kDevSetupInstalled, ERROR_ACCESS_DENIED},
        {"so does a missing function driver", noServiceHwid, kDevSetupNoFunctionDriver, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_lib.Install(inf.inf().c_str(), c.hwid.c_str()), c.result);
        EXPECT_EQ(m_lib.LastError(), c.lastReported);
    }
    // The install forces the driver, with the INF's full path.
    const auto update = testenv::ReadDriverUpdate(m_usbId);
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->inf, inf.inf());
    EXPECT_EQ(update->flags, static_cast<DWORD>(INSTALLFLAG_FORCE));
    ASSERT_TRUE(testenv::ReadDriverUpdate(restartId).has_value());
    EXPECT_FALSE(testenv::ReadDriverUpdate(m_lptId).has_value());  // another device is left alone

    // A relative INF path is made full against the current folder first.
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryW(win::fromAnsi(inf.dir()).c_str()));
    EXPECT_EQ(m_lib.Install("orvtest.inf", restartHwid.c_str()), kDevSetupRestart);
    ::SetCurrentDirectoryW(previous);
    EXPECT_EQ(testenv::ReadDriverUpdate(restartId)->inf, inf.inf());
}

// The probe hands the INF path and flags on as they are and answers 0 or the code.
TEST_F(DevSetupDevices, PresenceProbe) {
    ASSERT_TRUE(testenv::DriverUpdateIsTheStandIn());
    TempInf inf;
    const auto probe = m_lib.get<DevSetup_IsInlineDeviceExistFn>("DevSetup_IsInlineDeviceExist");
    EXPECT_EQ(probe(nullptr, ("USBPRINT\\" + m_tag + "Nothing").c_str(), inf.inf().c_str(), INSTALLFLAG_NONINTERACTIVE),
              static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
    EXPECT_EQ(probe(nullptr, m_usbHwid.c_str(), inf.inf().c_str(), INSTALLFLAG_NONINTERACTIVE), 0u);
    const auto update = testenv::ReadDriverUpdate(m_usbId);
    ASSERT_TRUE(update.has_value());
    EXPECT_EQ(update->inf, inf.inf());
    EXPECT_EQ(update->flags, static_cast<DWORD>(INSTALLFLAG_NONINTERACTIVE));
    EXPECT_EQ(m_lib.LastError(), 0u);  // a probe reports nothing
}

// A reported failure with error display on: the code's system text, or the
// code itself where the system has none, in a box owned by the install's owner.
TEST_F(DevSetupDevices, ReportedFailureBox) {
    ASSERT_TRUE(testenv::DriverUpdateIsTheStandIn());
    TempInf inf;
    const std::string refusedHwid = "USBPRINT\\" + m_tag + "Refused";
    const std::string refusedId = Upper(refusedHwid + "\\7&1&0&USB013");
    CreateDevice(refusedId, {refusedHwid});
    ASSERT_TRUE(testenv::SetDeviceValue(refusedId, "FixtureError", ERROR_ACCESS_DENIED));
    testenv::ResultWindow owner;  // any window of the caller's
    ASSERT_NE(owner.hwnd(), nullptr);
    m_lib.get<ShowErrorCodeFn>("ShowErrorCode")(TRUE);

    char accessDenied[200] = {};  // the system's own text for the code, as this system words it
    ASSERT_GT(::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ACCESS_DENIED,
                               MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), accessDenied, sizeof accessDenied, nullptr),
              0u);
    const struct {
        std::string hwid;
        std::string text;
    } cases[] = {
        {refusedHwid, std::string("Update Driver For PlugAndPlay Devices fail: ") + accessDenied + "\n"},
        // SetupAPI's codes have no system text here: the code in hexadecimal.
        {"USBPRINT\\" + m_tag + "Nothing", "Update Driver For PlugAndPlay Devices fail: (0xE000020B)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hwid);
        testenv::BoxWatcher watcher;
        EXPECT_EQ(m_lib.get<FuncDevSetupFn>("FuncDevSetup")(inf.inf().c_str(), c.hwid.c_str(), "LPT1:", owner.hwnd()),
                  kDevSetupFailed);
        const auto box = watcher.stop();
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->caption, L"Error");
        EXPECT_EQ(box->text, win::fromAnsi(c.text));
        EXPECT_EQ(box->owner, owner.hwnd());
    }
}

TEST(DevSetupLibrary, DebugModeShowsABoxBeforeEachSearchAndInstall) {
    Library lib;
    ASSERT_TRUE(lib.loaded());
    lib.get<SetDebugModeFn>("SetDebugMode")(TRUE);
    const struct { const char* name; const wchar_t* text; } cases[] = {
        {"FuncFindExistDevice", L"FuncFindExistDevice()<<<"},
        {"FuncDevSetup", L"DevSetup()<<<<<<"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::BoxWatcher watcher;
        if (std::string(c.name) == "FuncFindExistDevice") {
            char hwid[kFoundBufferSize], instance[kFoundBufferSize];
            lib.Find("OrvNoSuchModel", hwid, instance);
        } else {
            lib.Install("Z:\\orv\\missing.inf", "OrvNoSuchModel");
        }
        const auto box = watcher.stop();
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->caption, L"debug");
        EXPECT_EQ(box->text, c.text);
    }
}

}  // namespace
