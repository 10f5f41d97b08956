// Removal of queues and drivers, uninstall registry and OEM INF cleanup, installed GPD versions, against Wine.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <optional>

#include "EngineTestEnv.h"
#include "SpoolerFaults.h"
#include "engine/InstallRecord.h"
#include "engine/OfflineInstall.h"
#include "engine/Removal.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"

namespace {

using enginetest::EnvSwitch;
using spoolertest::UniqueName;

// Every removal may repair the default printer, so these tests hold its lock.
class Removal : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(enginetest::PrintUiFixtureInstalled()) << "the stand-in printui.dll is missing: run scripts/wine-env.sh up";
    }
    // A driver of its own and `count` queues using it, removed when the test ends.
    std::wstring DriverWithQueues(const std::wstring& stem, int count, std::vector<std::wstring>& queues) {
        const std::wstring driver = UniqueName(stem + L" Driver");
        EXPECT_TRUE(spoolertest::InstallTestDriver(driver));
        m_cleanup.drivers.push_back(driver);
        for (int i = 0; i < count; ++i) {
            queues.push_back(UniqueName(stem));
            EXPECT_TRUE(AddPrinterQueue(driver, queues.back()));
            m_cleanup.queues.push_back(queues.back());
        }
        return driver;
    }
    // As the manager removes: on Windows 7, no maker, so no uninstall entry is touched.
    const TRemovalContext m_removal{L"", {61, false}};
    spoolertest::DefaultPrinterLock m_lock;
    enginetest::SpoolerCleanup m_cleanup;
};

TEST_F(Removal, SharedDriverStaysUntilItsLastQueueGoes) {
    std::vector<std::wstring> q;
    const std::wstring driver = DriverWithQueues(L"Orvandel remove", 2, q);
    // The install record names the first queue: it goes with that queue, not with the other.
    ASSERT_TRUE(WriteInstallRecord(false, driver, {L"1.0.0.5", q[0], L"LPT1:", {}}));
    bool deleteDriver = true;
    EXPECT_EQ(DeletePrinterAndDriver(m_removal, q[0], deleteDriver), TRemovalResult::Deleted);
    EXPECT_TRUE(deleteDriver);
    EXPECT_FALSE(PrinterExists(q[0]));
    EXPECT_TRUE(PrinterDriverExists(driver));  // the other queue still uses it
    EXPECT_FALSE(ReadInstallRecord(false, driver));

    EXPECT_EQ(DeletePrinterAndDriver(m_removal, q[1], deleteDriver), TRemovalResult::Deleted);
    EXPECT_TRUE(deleteDriver);
    EXPECT_FALSE(PrinterExists(q[1]));
    EXPECT_FALSE(PrinterDriverExists(driver));
}

// How the system printer UI splits its command line is not ours to know:
// a name with a double quote is never handed to it, however it is quoted.
TEST_F(Removal, NamesWithADoubleQuoteNeverReachThePrinterUi) {
    std::vector<std::wstring> q;
    const std::wstring driver = DriverWithQueues(L"Orvandel quoted", 2, q);
    // The victim's name is what a command line split another way would let the first name delete.
    const std::wstring victim = q[1];
    const std::wstring tricky = UniqueName(L"Orvandel \" /n \"" + victim + L"\" /q x");
    ASSERT_TRUE(AddPrinterQueue(driver, tricky)) << GetLastError();
    m_cleanup.queues.push_back(tricky);
    const enginetest::TPrintUiCalls calls;

    std::wstring deleted = L"unchanged";
    UIDeletePrinter(tricky, deleted);
    EXPECT_EQ(deleted, L"");
    bool deleteDriver = true;
    EXPECT_EQ(DeletePrinterAndDriver(m_removal, tricky, deleteDriver), TRemovalResult::NameNotPassable);
    const auto info = ReadPrinterInfo2(tricky);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Status & PRINTER_STATUS_OFFLINE, 0u);  // not touched at all
    UIDeletePrinterDriver(m_removal, L"Orvandel \" /dd /m \"" + driver, deleted);
    EXPECT_EQ(deleted, L"");
    EXPECT_EQ(UIAddPrinter({L"Orvandel \"x\"", L"C:\\x.inf", L"LPT1:"}).Code, UIAddPrinterFailed);
    EXPECT_EQ(UIAddPrinter({L"Orvandel x", L"C:\\x.inf", L"LPT1:\" /x"}).Code, UIAddPrinterFailed);
    EXPECT_EQ(calls.Lines(), std::vector<std::wstring>{});
    EXPECT_TRUE(PrinterExists(tricky));
    EXPECT_TRUE(PrinterExists(victim));
    EXPECT_TRUE(PrinterDriverExists(driver));

    // A plain name still goes to it, and the calls are seen.
    UIDeletePrinter(victim, deleted);
    EXPECT_EQ(deleted, victim);
    EXPECT_EQ(calls.Lines().size(), 1u);
}

TEST_F(Removal, QueueTheUiCannotDeleteIsKeptWithItsDriver) {
    std::vector<std::wstring> q;
    const std::wstring driver = DriverWithQueues(L"Orvandel kept", 1, q);
    ASSERT_TRUE(WriteInstallRecord(false, driver, {L"1.0.0.5", q[0], L"LPT1:", {}}));
    EnvSwitch refuse(L"ORV_PRINTUI_REFUSE", L"/dl");
    bool deleteDriver = true;
    EXPECT_EQ(DeletePrinterAndDriver(m_removal, q[0], deleteDriver), TRemovalResult::QueueNotDeleted);
    EXPECT_TRUE(deleteDriver);
    EXPECT_TRUE(PrinterExists(q[0]));
    EXPECT_TRUE(PrinterDriverExists(driver));
    EXPECT_TRUE(ReadInstallRecord(false, driver));  // the queue is still there
    EXPECT_EQ(ForgetInstallRecords(false, q[0]), 1);
}

// Whether the spooler deletes a driver with its unused files (Wine refuses the flag).
bool SpoolerDeletesUnusedFiles() {
    const std::wstring scratch = UniqueName(L"Orvandel Scratch Driver");
    if (!spoolertest::InstallTestDriver(scratch)) return false;
    std::wstring name = scratch;
    if (DeletePrinterDriverExW(nullptr, nullptr, name.data(), DPD_DELETE_UNUSED_FILES, 0)) return true;
    DeletePrinterDriverW(nullptr, nullptr, name.data());
    return false;
}

TEST_F(Removal, DriverTheUiCannotDeleteGoesThroughTheApi) {
    std::vector<std::wstring> q;
    const std::wstring driver = DriverWithQueues(L"Orvandel api", 1, q);
    const bool apiDeletes = SpoolerDeletesUnusedFiles();
    EnvSwitch refuse(L"ORV_PRINTUI_REFUSE", L"/dd");
    bool deleteDriver = true;
    const ULONGLONG start = GetTickCount64();
    const TRemovalResult code = DeletePrinterAndDriver(m_removal, q[0], deleteDriver);
    const ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_FALSE(PrinterExists(q[0]));
    if (apiDeletes) {
        EXPECT_EQ(code, TRemovalResult::Deleted);
        EXPECT_TRUE(deleteDriver);
        EXPECT_FALSE(PrinterDriverExists(driver));
    } else {
        // Neither way works: two API attempts 1.1 s apart, then code 4 and the caller's flag cleared.
        EXPECT_EQ(code, TRemovalResult::DriverStays);
        EXPECT_FALSE(deleteDriver);
        EXPECT_TRUE(PrinterDriverExists(driver));
        EXPECT_GE(elapsed, 1100u + 120u);
    }
}

TEST_F(Removal, QueueWithAJobIsLeftAlone) {
    std::vector<std::wstring> q;
    const std::wstring driver = DriverWithQueues(L"Orvandel busy", 1, q);
    const spoolerfaults::TOneJobListed printing;
    ASSERT_TRUE(printing.Installed());
    ASSERT_EQ(GetPrinterJobs(q[0], nullptr, L""), 1);
    bool deleteDriver = true;
    EXPECT_EQ(DeletePrinterAndDriver(m_removal, q[0], deleteDriver), TRemovalResult::QueuePrinting);
    EXPECT_TRUE(PrinterExists(q[0]));
    EXPECT_TRUE(PrinterDriverExists(driver));
}

TEST_F(Removal, DeletingTheDefaultPrinterMakesTheFirstOneDefault) {
    const spoolertest::DefaultPrinterKept kept;
    std::vector<std::wstring> q;
    DriverWithQueues(L"Orvandel default", 3, q);

    // A queue that is not the default: the default stays.
    ASSERT_TRUE(SetDefaultPrinterName(q[1]));
    bool deleteDriver = false;
    EXPECT_EQ(DeletePrinterAndDriver(m_removal, q[2], deleteDriver), TRemovalResult::Deleted);
    std::wstring now;
    ASSERT_TRUE(GetDefaultPrinterName(now));
    EXPECT_EQ(now, q[1]);

    ASSERT_TRUE(SetDefaultPrinterName(q[0]));
    EXPECT_EQ(DeletePrinterAndDriver(m_removal, q[0], deleteDriver), TRemovalResult::Deleted);
    EXPECT_FALSE(PrinterExists(q[0]));
    std::vector<std::wstring> printers;
    GetPrinterList(&printers);
    ASSERT_FALSE(printers.empty());
    ASSERT_TRUE(GetDefaultPrinterName(now));
    EXPECT_EQ(now, printers.front());
}

TEST_F(Removal, DefaultPrinterOutsideTheAnsiCodePageStaysTheDefault) {
    const spoolertest::DefaultPrinterKept kept;
    std::vector<std::wstring> q;
    DriverWithQueues(L"Orvandel ansi", 2, q);  // the first stays, as a place a wrong repair would move the default to
    const std::wstring wide = spoolertest::NameOutsideAnsi(L"Orvandel");
    ASSERT_FALSE(spoolertest::FitsAnsiCodePage(wide));
    ASSERT_TRUE(AddPrinterQueue(GetPrinterDriverName(q[0]), wide));
    m_cleanup.queues.push_back(wide);

    ASSERT_TRUE(::SetDefaultPrinterW(wide.c_str()));
    std::wstring now;
    ASSERT_TRUE(GetDefaultPrinterName(now));
    EXPECT_EQ(now, wide);
    std::vector<std::wstring> printers;
    const int index = GetPrinterList(&printers);
    ASSERT_GE(index, 0);
    EXPECT_EQ(printers[static_cast<size_t>(index)], wide);
    // Deleting another queue leaves the default where it is (read here by the spooler's own wide call).
    bool deleteDriver = false;
    EXPECT_EQ(DeletePrinterAndDriver(m_removal, q[1], deleteDriver), TRemovalResult::Deleted);
    wchar_t after[512] = {};
    DWORD size = 512;
    ASSERT_TRUE(::GetDefaultPrinterW(after, &size));
    EXPECT_EQ(after, wide);
}

TEST_F(Removal, QueueWhoseDriverCannotBeNamedReportsTheDriverNotDeleted) {
    std::vector<std::wstring> q;
    const std::wstring driver = DriverWithQueues(L"Orvandel unnamed", 1, q);
    // The spooler finds a queue in any case, the queue's own record only by its exact name.
    std::wstring other = q[0];
    for (auto& c : other) c = static_cast<wchar_t>(::towupper(c));
    std::optional<TPrinterInfo2> info;
    bool shared = true;
    ASSERT_TRUE(FindPrinterInfo(other, info, shared));
    ASSERT_FALSE(info);
    bool deleteDriver = true;
    EXPECT_EQ(DeletePrinterAndDriver(m_removal, other, deleteDriver), TRemovalResult::DriverStays);
    EXPECT_FALSE(deleteDriver);
    EXPECT_FALSE(PrinterExists(q[0]));
    EXPECT_TRUE(PrinterDriverExists(driver));
}

TEST_F(Removal, OnlyAMakerNameTakesTheDriversUninstallEntryWithIt) {
    const std::wstring makerName = UniqueName(L"Orvandel");
    for (const std::wstring& maker : {makerName, std::wstring()}) {
        SCOPED_TRACE(L"maker \"" + maker + L"\"");
        std::vector<std::wstring> q;
        const std::wstring driver = DriverWithQueues(L"Orvandel entry", 1, q);
        // The driver's entry below the maker's, and so below " Printer Utilities" for an empty maker.
        const std::wstring makerKey =
            L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + maker + L" Printer Utilities";
        const std::wstring driverKey = makerKey + L"\\PrinterDrivers\\" + driver;
        HKEY h = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, driverKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                                    nullptr), ERROR_SUCCESS);
        const DWORD leave = 0;  // the system's INF copies stay: not this test's business
        ::RegSetValueExW(h, L"Leave OEM INF", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&leave), sizeof leave);
        ::RegCloseKey(h);

        bool deleteDriver = true;
        EXPECT_EQ(DeletePrinterAndDriver({maker, {61, false}}, q[0], deleteDriver), TRemovalResult::Deleted);
        EXPECT_FALSE(PrinterDriverExists(driver));
        const bool kept = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, driverKey.c_str(), 0, KEY_READ, &h) == ERROR_SUCCESS;
        if (kept) ::RegCloseKey(h);
        EXPECT_EQ(kept, maker.empty());
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, makerKey.c_str());
    }
}

TEST_F(Removal, RemovingAnOlderDriverStopsAtTheFirstQueueThatStays) {
    enginetest::TDriverPackage package(UniqueName(L"Orvandel PT-200"), "1.0.0.3");
    const std::wstring& model = package.Model();
    m_cleanup.queues = {model, model + L" (Copy 1)", model + L" (Copy 2)"};
    m_cleanup.drivers = {model};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(UIAddPrinter({model, package.Inf(), L"LPT1:"}).Code, 0u);
    std::vector<std::wstring> queues;
    ASSERT_TRUE(InstalledDriverIsOlder(model, L"1.0.0.5", queues));
    ASSERT_EQ(queues.size(), 3u);
    // The second queue in the order they are removed cannot be deleted.
    EnvSwitch refuse(L"ORV_PRINTUI_REFUSE_NAME", queues[1]);
    TRemovalResult code = TRemovalResult::Deleted;
    EXPECT_FALSE(RemoveOlderDriverQueues(m_removal, model, L"1.0.0.5", code));
    EXPECT_EQ(code, TRemovalResult::QueueNotDeleted);
    EXPECT_FALSE(PrinterExists(queues[0]));
    EXPECT_TRUE(PrinterExists(queues[1]));
    EXPECT_TRUE(PrinterExists(queues[2]));  // never tried
    EXPECT_TRUE(PrinterDriverExists(model));
}

// --- uninstall registry and OEM INF files ------------------------------------

std::wstring InfFolder() {
    wchar_t windows[MAX_PATH] = {};
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\inf\\";
}

std::string InfText(const std::string& provider, const std::string& cls, const std::string& key) {
    return "[Version]\r\nClass=" + cls + "\r\nProvider=%ProviderName%\r\n\r\n[Manufacturer]\r\n%ProviderName%=" +
           provider + "\r\n\r\n[" + provider + "]\r\n" + key + "=DRIVER,USBPRINT\\X\r\n\r\n[Strings]\r\nProviderName=\"" +
           provider + "\"\r\n";
}

TEST(InfListsDriver, ProviderClassAndModelKeys) {
    setuptest::TempFolder dir;
    struct Case { std::string provider, cls, key; bool listed; };
    const Case cases[] = {
        {"Orvandel", "Printer", "\"Orvandel PT-200\"", true},
        {"Orvandel", "Printer", "Orvandel PT-200", true},
        {"Orvandel", "printer", "\"Orvandel PT-200\"", false},   // the class compares exactly
        {"Orvandel", "Printer", "\"Orvandel PT-200N\"", false},
        {"Orvandel", "Printer", "\"orvandel PT-200\"", false},
        {"", "Printer", "\"Orvandel PT-200\"", false},           // no provider
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " " + c.cls + " " + c.provider);
        const std::wstring inf = dir.Path() + L"\\case.inf";
        setuptest::WriteText(inf, InfText(c.provider, c.cls, c.key));
        EXPECT_EQ(InfListsDriver(L"Orvandel PT-200", inf, L"Printer"), c.listed);
    }
    EXPECT_FALSE(InfListsDriver(L"Orvandel PT-200", dir.Path() + L"\\missing.inf", L"Printer"));
}

class UninstallRegistry : public testing::Test {
protected:
    void TearDown() override {
        for (const auto& [key, view] : m_keys) DeleteTree(key, view);
        for (const auto& f : m_files) ::DeleteFileW(f.c_str());
    }
    static constexpr const wchar_t* kRoot = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    static void DeleteTree(const std::wstring& key, REGSAM view) {
        HKEY root = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | view, &root) != ERROR_SUCCESS) return;
        ::RegDeleteTreeW(root, key.substr(wcslen(L"SOFTWARE\\")).c_str());
        ::RegCloseKey(root);
    }
    // The maker's entry with one key per driver, written through a registry
    // view (0: this process's own); a driver with a value gets "Leave OEM INF".
    std::wstring MakerKey(REGSAM view, const std::wstring& maker, const std::vector<std::pair<std::wstring, int>>& drivers) {
        const std::wstring key = kRoot + maker + L" Printer Utilities";
        m_keys.emplace_back(key, view);
        for (const auto& [name, leave] : drivers) {
            HKEY h = nullptr;
            EXPECT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (key + L"\\PrinterDrivers\\" + name).c_str(), 0, nullptr, 0,
                                        KEY_ALL_ACCESS | view, nullptr, &h, nullptr), ERROR_SUCCESS);
            if (leave >= 0) {
                const DWORD v = static_cast<DWORD>(leave);
                ::RegSetValueExW(h, L"Leave OEM INF", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
            }
            ::RegCloseKey(h);
        }
        return key;
    }
    // An oem*.inf in the system INF folder, with a .pnf twin.
    std::wstring OemInf(const std::string& text) {
        const std::wstring stem = InfFolder() + L"oem" + UniqueName(L"orv").substr(4);
        for (const auto* ext : {L".inf", L".pnf"}) {
            setuptest::WriteText(stem + ext, text);
            m_files.push_back(stem + ext);
        }
        return stem;
    }
    // Whether the key is there, seen in the given view (0: this process's own).
    static bool KeyExists(const std::wstring& path, REGSAM view = 0) {
        HKEY h = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS) return false;
        ::RegCloseKey(h);
        return true;
    }
    // Where a key of the 32-bit view lies in the 64-bit one.
    static std::wstring Wow6432Path(const std::wstring& key) {
        return L"SOFTWARE\\Wow6432Node\\" + key.substr(wcslen(L"SOFTWARE\\"));
    }
    static bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::vector<std::pair<std::wstring, REGSAM>> m_keys;
    std::vector<std::wstring> m_files;
};

TEST_F(UninstallRegistry, Wow64RootLeaveFlagAndTheLastDriverTakingTheMakerKey) {
    if (!testenv::On64BitWindows()) GTEST_SKIP() << "32-bit Windows has one registry view";
    const std::wstring maker = UniqueName(L"Orvandel");
    const TRemovalContext removal{maker, {61, true}};  // as the 32-bit installer on 64-bit Windows
    const std::wstring kept = UniqueName(L"Orvandel PT-200"), removed = UniqueName(L"Orvandel TH-80");
    // The maker's 32-bit tools write through the 32-bit view.
    const std::wstring makerKey = MakerKey(KEY_WOW64_32KEY, maker, {{kept, 0}, {removed, -1}});
    // The entries lie under Wow6432Node, as the 64-bit side sees them.
    ASSERT_TRUE(KeyExists(Wow6432Path(makerKey) + L"\\PrinterDrivers\\" + kept, KEY_WOW64_64KEY));
    const std::wstring keptInf = OemInf(InfText("Orvandel", "Printer", "\"" + enginetest::Narrow(kept) + "\""));
    const std::wstring removedInf = OemInf(InfText("Orvandel", "Printer", "\"" + enginetest::Narrow(removed) + "\""));
    const std::wstring plainKeyInf = OemInf(InfText("Orvandel", "Printer", enginetest::Narrow(removed)));
    const std::wstring otherInf = OemInf(InfText("Ostara", "Printer", "\"Ostara P1\""));
    const std::wstring otherClassInf = OemInf(InfText("Orvandel", "Image", "\"" + enginetest::Narrow(removed) + "\""));
    const std::wstring nativeTwin = MakerKey(KEY_WOW64_64KEY, maker, {{removed, -1}});

    // "Leave OEM INF" = 0: the INF stays, the key goes, the maker key stays for the other driver.
    EXPECT_TRUE(DelRegUninstallInfo(removal, kept));
    EXPECT_TRUE(Exists(keptInf + L".inf"));
    EXPECT_TRUE(Exists(keptInf + L".pnf"));
    EXPECT_FALSE(KeyExists(makerKey + L"\\PrinterDrivers\\" + kept, KEY_WOW64_32KEY));
    EXPECT_TRUE(KeyExists(makerKey + L"\\PrinterDrivers\\" + removed, KEY_WOW64_32KEY));

    // No value: its INFs go (quoted and plain key), other providers' and classes' stay;
    // it was the last driver, so the maker key goes too.
    EXPECT_TRUE(DelRegUninstallInfo(removal, removed));
    for (const auto& stem : {removedInf, plainKeyInf}) {
        EXPECT_FALSE(Exists(stem + L".inf"));
        EXPECT_FALSE(Exists(stem + L".pnf"));
    }
    EXPECT_TRUE(Exists(otherInf + L".inf"));
    EXPECT_TRUE(Exists(otherClassInf + L".inf"));
    EXPECT_FALSE(KeyExists(makerKey, KEY_WOW64_32KEY));
    EXPECT_FALSE(KeyExists(Wow6432Path(makerKey), KEY_WOW64_64KEY));
    EXPECT_TRUE(KeyExists(nativeTwin + L"\\PrinterDrivers\\" + removed, KEY_WOW64_64KEY));  // never the other view
}

TEST_F(UninstallRegistry, NativeRootAndAMissingDriverKey) {
    const std::wstring maker = UniqueName(L"Orvandel");
    const TRemovalContext removal{maker, {61, false}};
    const std::wstring model = UniqueName(L"Orvandel PT-200");
    const std::wstring other = UniqueName(L"Orvandel PT-300");
    const std::wstring makerKey = MakerKey(0, maker, {{other, 1}});
    const std::wstring inf = OemInf(InfText("Orvandel", "Printer", "\"" + enginetest::Narrow(model) + "\""));
    // No key for the driver: the INF still goes; deleting the missing key fails.
    EXPECT_FALSE(DelRegUninstallInfo(removal, model));
    EXPECT_FALSE(Exists(inf + L".inf"));
    EXPECT_TRUE(KeyExists(makerKey + L"\\PrinterDrivers\\" + other));
    EXPECT_TRUE(DelRegUninstallInfo(removal, other));
    EXPECT_FALSE(KeyExists(makerKey));
    // A maker without any entry: nothing to open.
    EXPECT_FALSE(DelRegUninstallInfo({UniqueName(L"Orvandel none"), {61, false}}, model));
    EXPECT_FALSE(DelRegUninstallInfo(removal, L""));
}

TEST_F(UninstallRegistry, LeaveOEMInfCountsEveryMatchingFile) {
    const std::wstring model = UniqueName(L"Orvandel PT-200");
    const std::wstring a = OemInf(InfText("Orvandel", "Printer", "\"" + enginetest::Narrow(model) + "\""));
    const std::wstring b = OemInf(InfText("Orvandel", "Printer", enginetest::Narrow(model)));
    ::DeleteFileW((b + L".pnf").c_str());  // a missing twin still counts
    EXPECT_EQ(LeaveOEMInf(model, L"Printer"), 2);
    EXPECT_FALSE(Exists(a + L".inf"));
    EXPECT_FALSE(Exists(b + L".inf"));
    EXPECT_EQ(LeaveOEMInf(model, L"Printer"), 0);
}

// --- installed GPD version ---------------------------------------------------

TEST_F(Removal, OlderInstalledDriverLosesItsQueuesAndItsDriver) {
    enginetest::TDriverPackage package(UniqueName(L"Orvandel PT-200"), "1.0.0.3");
    const std::wstring& model = package.Model();
    m_cleanup.queues = {model, model + L" (Copy 1)"};
    m_cleanup.drivers = {model};
    ASSERT_EQ(UIAddPrinter({model, package.Inf(), L"LPT1:"}).Code, 0u);
    ASSERT_EQ(UIAddPrinter({model, package.Inf(), L"LPT1:"}).Code, 0u);

    std::vector<std::wstring> queues;
    std::wstring version;
    GetInstalledGPDVersion(model, queues, version);
    EXPECT_EQ(version, L"1.0.0.3");
    EXPECT_EQ(queues, (std::vector<std::wstring>{model, model + L" (Copy 1)"}));
    EXPECT_FALSE(InstalledDriverIsOlder(model, L"1.0.0.3", queues));
    EXPECT_FALSE(InstalledDriverIsOlder(model, L"0.9", queues));
    EXPECT_TRUE(InstalledDriverIsOlder(model, L"1.0.0.12", queues));
    EXPECT_THROW(InstalledDriverIsOlder(model, L"1.0.x.0", queues), core::EUserError);

    TRemovalResult code = TRemovalResult::QueuePrinting;  // not a result it would leave
    EXPECT_TRUE(RemoveOlderDriverQueues(m_removal, model, L"1.0.0.3", code));  // not older: nothing goes
    EXPECT_EQ(code, TRemovalResult::QueuePrinting);
    EXPECT_TRUE(PrinterExists(model));
    EXPECT_TRUE(RemoveOlderDriverQueues(m_removal, model, L"", code));
    EXPECT_TRUE(RemoveOlderDriverQueues(m_removal, model, L"1.0.0.5", code));
    EXPECT_EQ(code, TRemovalResult::Deleted);
    EXPECT_FALSE(PrinterExists(model));
    EXPECT_FALSE(PrinterExists(model + L" (Copy 1)"));
    EXPECT_FALSE(PrinterDriverExists(model));
}

TEST_F(Removal, LongGpdVersionReadsAsEmptyAndIsNeverOlder) {
    enginetest::TDriverPackage package(UniqueName(L"Orvandel PT-200"), "10.0.10.10");
    m_cleanup.queues = {package.Model()};
    m_cleanup.drivers = {package.Model()};
    ASSERT_EQ(UIAddPrinter({package.Model(), package.Inf(), L"LPT1:"}).Code, 0u);
    std::vector<std::wstring> queues;
    std::wstring version = L"stale";
    GetInstalledGPDVersion(package.Model(), queues, version);
    EXPECT_EQ(version, L"");
    EXPECT_EQ(queues.size(), 1u);
    EXPECT_FALSE(InstalledDriverIsOlder(package.Model(), L"99.0", queues));
    // A model with no queue: no list, no version.
    GetInstalledGPDVersion(package.Model() + L"X", queues, version);
    EXPECT_TRUE(queues.empty());
    EXPECT_TRUE(version.empty());
}

}  // namespace
