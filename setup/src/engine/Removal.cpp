// Removal of queues and drivers, the uninstall registry and OEM INF cleanup, and the installed driver's GPD version.
#include "engine/Removal.h"

#include <winspool.h>

#include <cwchar>
#include <optional>

#include "core/ArgQuote.h"
#include "core/GpdVersion.h"
#include "engine/InstallRecord.h"
#include "engine/OfflineInstall.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/Restart.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Registry.h"
#include "win/Spooler.h"
#include "win/Text.h"

using core::QuoteArgument;

namespace {

// Takes printers off the system, from the queue to its driver and on to the driver's uninstall
// entry and INF files. DeletePrinterAndDriver leads: it reads the queue's driver name, deletes the
// queue through the printer UI, mends the default printer and then tries two ways to delete the
// driver. Either way ends in DelRegUninstallInfo when the maker is known, which also clears
// matching OEM INF files. RemoveOlderDriverQueues sits on top and runs that sequence for the
// queues whose installed GPD version is older than the required one. Deletions through the printer
// UI are confirmed by looking the name up again.
void RefreshPrinterList() {
    std::vector<std::wstring> names;
    GetPrinterList(&names);
}

// Runs the printer UI with the arguments; true when rundll32 ran at all.
bool RunPrintUI(const std::wstring& arguments) {
    // RunCMD needs somewhere to put the output, but nothing here reads it. Callers find out
    // whether the deletion worked by looking for the queue or driver afterwards.
    std::vector<std::wstring> output;
    return win::RunCMD(PrintUICommandLine(arguments), output) >= 0;
}

}  // namespace

// --- queues and drivers ------------------------------------------------------

void UIDeletePrinter(const std::wstring& queueName, std::wstring& deletedName) {
    // An empty deletedName tells the caller that the queue was not deleted, so it is cleared
    // before the first early return and set only once the queue is no longer found.
    deletedName.clear();
    if (!PassableToPrintUI(queueName)) return;
    RefreshPrinterList();
    // /q keeps the printer UI quiet, so a refusal shows no box, and a true result means only that
    // the command ran. The check below decides.
    if (!RunPrintUI(L"/dl /n " + QuoteArgument(queueName) + L" /h \"intel\" /q")) return;
    RefreshPrinterList();
    if (PrinterExists(queueName)) return;
    deletedName = queueName;
    ::SetLastError(ERROR_SUCCESS);
}

void UIDeletePrinterDriver(const TRemovalContext& removal, const std::wstring& driverName, std::wstring& deletedName) {
    // The spooler may still be finishing the queue's deletion.
    ::Sleep(10);
    ::Sleep(100);
    ::Sleep(10);
    // Callers may pass a string that still holds the deleted queue's name, so it must be emptied
    // before any return.
    deletedName.clear();
    if (!PassableToPrintUI(driverName)) return;
    RefreshPrinterList();
    if (!RunPrintUI(L"/dd /m " + QuoteArgument(driverName) + L" /h \"intel\" /q")) return;
    RefreshPrinterList();
    if (PrinterDriverExists(driverName)) return;
    deletedName = driverName;
    ::SetLastError(ERROR_SUCCESS);
    // The uninstall entry goes only after the driver is confirmed gone. Without a maker's name its
    // key cannot be formed.
    if (!removal.Maker.empty()) DelRegUninstallInfo(removal, driverName);
}

// Looks the function up at run time and returns false where the library or the export is missing.
// On return the thread's last error is that of the deletion call itself, if it was made.
bool CallDeletePrinterDriverEx(const char* server, const char* environment, const char* driverName, DWORD deleteFlag,
                               DWORD versionFlag) {
    win::Library spooler = win::LoadSystemLibrary(L"winspool.drv");
    if (!spooler) return false;
    using DeleteEx = BOOL(WINAPI*)(LPSTR, LPSTR, LPSTR, DWORD, DWORD);
    auto deleteEx = win::GetProc<DeleteEx>(spooler.get(), "DeletePrinterDriverExA");
    if (!deleteEx) return false;
    // The function takes writable strings, so it gets copies. A null argument is still passed as
    // null and not as an empty string, because for server and environment null means the local
    // machine and its own environment.
    std::string s = server ? server : "", e = environment ? environment : "", d = driverName ? driverName : "";
    const BOOL ok = deleteEx(server ? s.data() : nullptr, environment ? e.data() : nullptr,
                             driverName ? d.data() : nullptr, deleteFlag, versionFlag);
    // Saved before the library is released, because unloading it may change the thread's last
    // error.
    const DWORD error = ::GetLastError();
    spooler.reset();
    ::SetLastError(error);
    return ok != FALSE;
}

bool DelSpecPrnDrv(const TRemovalContext& removal, const std::wstring& driverName) {
    const std::string ansi = win::toAnsi(driverName);
    // Below 50 the older call is used, which takes no flags. From 50 on, DPD_DELETE_UNUSED_FILES
    // also removes driver files that no other driver uses.
    if (removal.Windows.WinVer < 50) {
        std::wstring name = driverName;
        if (!::DeletePrinterDriverW(nullptr, nullptr, name.data())) return false;
    } else if (!CallDeletePrinterDriverEx(nullptr, nullptr, ansi.c_str(), DPD_DELETE_UNUSED_FILES, 0)) {
        // Files still held by the spooler are often free a moment later.
        ::Sleep(0);
        ::Sleep(1000);
        ::Sleep(100);
        // One second try, about 1.1 seconds after the first; if it fails too, the uninstall entry
        // stays as it is.
        if (!CallDeletePrinterDriverEx(nullptr, nullptr, ansi.c_str(), DPD_DELETE_UNUSED_FILES, 0)) return false;
    }
    if (!removal.Maker.empty()) DelRegUninstallInfo(removal, driverName);
    return true;
}

// Gives the system a default printer when there is none or when the one named no longer exists,
// taking the first in the list. A default that still exists is left alone, and with no printers
// nothing is set.
void EnsureDefaultPrinter() {
    std::wstring defaultName;
    if (!GetDefaultPrinterName(defaultName)) {
        const DWORD error = ::GetLastError();
        // ERROR_FILE_NOT_FOUND means that no default is set, which is the case to mend, so it goes
        // on with an empty name. After another error the default is unknown and must not be
        // overwritten.
        if (error != ERROR_FILE_NOT_FOUND) {
            wchar_t text[64];
            swprintf(text, 64, L"GetDefaultPrinter Fail, Error Code :0x%.8lx", static_cast<unsigned long>(error));
            ::OutputDebugStringW(text);
            return;
        }
    }
    std::vector<std::wstring> printers;
    GetPrinterList(&printers);
    if ((defaultName.empty() || !PrinterExists(defaultName)) && !printers.empty()) SetDefaultPrinterName(printers.front());
}

// deleteDriver carries the caller's wish in and is set to false if the driver was to go but stays.
// A driver shared with other queues is not touched: the result is then still Deleted and the flag
// keeps its value.
TRemovalResult DeletePrinterAndDriver(const TRemovalContext& removal, const std::wstring& queueName, bool& deleteDriver) {
    if (!PassableToPrintUI(queueName)) return TRemovalResult::NameNotPassable;
    // A queue with jobs is refused before anything is changed.
    if (GetPrinterJobs(queueName, nullptr, L"") > 0) return TRemovalResult::QueuePrinting;

    std::optional<TPrinterInfo2> info;
    bool driverShared = false;
    FindPrinterInfo(queueName, info, driverShared);
    // Read while the queue still exists, since its driver can no longer be looked up through it
    // afterwards.
    const std::wstring driver = info ? info->DriverName.substr(0, 255) : std::wstring();

    {
        // The handle lives only in this block, so it is closed before the queue is deleted.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        win::PrinterHandle h = win::OpenPrinterHandle(queueName.c_str(), &all);
        if (h) {
            // Offline first, so nothing starts printing while it goes; a refusal changes nothing.
            DWORD status = PRINTER_STATUS_OFFLINE;
            ::SetPrinterW(h.get(), 0, reinterpret_cast<BYTE*>(&status), PRINTER_CONTROL_SET_STATUS);
        }
    }

    std::wstring deleted;
    UIDeletePrinter(queueName, deleted);
    // The name comes back only when the queue is confirmed gone. Until then its install record,
    // the default printer and the driver are left alone.
    if (deleted != queueName) return TRemovalResult::QueueNotDeleted;
    ForgetInstallRecords(removal.Windows.Wow64, queueName);
    // The deleted queue may have been the default printer, so this has to follow the deletion.
    EnsureDefaultPrinter();

    TRemovalResult result = TRemovalResult::Deleted;
    if (deleteDriver && !driverShared) {
        // Without the queue's driver name nothing can be deleted, and a
        // driver "" is never found, which would read as deleted.
        bool driverGone = false;
        if (!driver.empty()) {
            UIDeletePrinterDriver(removal, driver, deleted);
            // The direct spooler call is made only if the printer UI did not remove the driver.
            // DriverStays is returned when both fail, although the queue is already gone.
            driverGone = deleted == driver || DelSpecPrnDrv(removal, driver);
        }
        if (!driverGone) {
            deleteDriver = false;
            result = TRemovalResult::DriverStays;
        }
    }
    return result;
}

// --- uninstall registry and OEM INF files ------------------------------------

bool InfListsDriver(const std::wstring& model, const std::wstring& infPath, const std::wstring& infClass) {
    wchar_t provider[2048] = {}, cls[2048] = {};
    ::GetPrivateProfileStringW(L"Strings", L"ProviderName", L"", provider, 2048, infPath.c_str());
    ::GetPrivateProfileStringW(L"Version", L"Class", L"", cls, 2048, infPath.c_str());
    // The INF must name its provider and have exactly the wanted class, compared with case. The
    // provider's name is then used as the name of the section that lists the models.
    if (!provider[0] || infClass != cls) return false;
    // The key names of the provider's section, each zero-terminated, an empty one last.
    std::vector<wchar_t> keys(65536);
    const DWORD n = ::GetPrivateProfileStringW(provider, nullptr, L"", keys.data(), static_cast<DWORD>(keys.size()),
                                               infPath.c_str());
    // Steps from name to name by length plus the terminating zero: with "ABC" and "DE" the names
    // start at 0 and 4, and the walk ends at 7. Both the count and the empty name stop it.
    for (DWORD p = 0; p < n && keys[p];) {
        const std::wstring key(&keys[p]);
        if (core::InfKeyNamesModel(key, model)) return true;
        p += static_cast<DWORD>(key.size()) + 1;
    }
    return false;
}

namespace {

// The Windows INF folder: the system folder cut before "system32".
std::wstring InfFolder() {
    std::wstring system = win::SystemDirectory();
    std::wstring upper = system;
    for (auto& c : upper) c = static_cast<wchar_t>(::towupper(c));
    // The search runs on an upper-case copy of the same length, so the position also fits the
    // original. For "C:\Windows\System32" it is 11, which leaves "C:\Windows\" and gives
    // "C:\Windows\inf\".
    const size_t at = upper.find(L"SYSTEM32");
    // Without it there is no INF folder: never a path relative to the working folder.
    if (at == std::wstring::npos || at == 0) return {};
    return system.substr(0, at) + L"inf\\";
}

// DeleteFileW does not remove a link to a folder, so such a link is taken away with
// RemoveDirectoryW, which leaves its target alone. An ordinary folder is not touched, and the
// error of the failed deletion is put back, since the attribute query may have changed it.
void DeleteInfFile(const std::wstring& path) {
    if (::DeleteFileW(path.c_str())) return;
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        ::RemoveDirectoryW(path.c_str());
    else
        ::SetLastError(error);
}

constexpr const wchar_t* kUninstallRoot = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The uninstall list the maker's 32-bit tools write to. On 64-bit Windows
// that is the 32-bit registry view (the Wow6432Node key), reached through
// KEY_WOW64_32KEY from 32- and 64-bit processes alike; naming Wow6432Node in
// the path instead is not reliable from a 32-bit process.
win::RegKey OpenUninstallRoot(bool wow64) {
    return win::OpenRegKey(HKEY_LOCAL_MACHINE, kUninstallRoot, KEY_READ | DELETE | (wow64 ? KEY_WOW64_32KEY : 0));
}

}  // namespace

// Deletes each oem*.inf that lists the model under the class, together with the .pnf of the same
// stem. The result counts the matching INF files, whether or not the deletions succeeded; it is 0
// when the folder or the files are not found.
int LeaveOEMInf(const std::wstring& model, const std::wstring& infClass) {
    const std::wstring folder = InfFolder();
    if (folder.empty() || !win::DirectoryExists(folder)) return 0;
    int count = 0;
    WIN32_FIND_DATAW fd;
    win::FindHandle find(::FindFirstFileW((folder + L"oem*.inf").c_str(), &fd));
    if (!find) return 0;
    do {
        const std::wstring name = fd.cFileName;
        if (!InfListsDriver(model, folder + name, infClass)) continue;
        const std::wstring stem = name.substr(0, name.find(L".inf"));
        DeleteInfFile(folder + stem + L".inf");
        DeleteInfFile(folder + stem + L".pnf");
        ++count;
    } while (::FindNextFileW(find.get(), &fd));
    return count;
}

bool DelRegUninstallInfo(const TRemovalContext& removal, const std::wstring& driverName) {
    // An empty driver name would name the whole list of the maker's drivers.
    if (driverName.empty()) return false;
    const win::RegKey root = OpenUninstallRoot(removal.Windows.Wow64);
    if (!root) return false;
    const std::wstring makerKey = removal.Maker + L" Printer Utilities";
    const std::wstring base = makerKey + L"\\PrinterDrivers\\";

    // The INF files are removed by default, also when the driver has no key or the value is
    // absent. Only a stored 0 prevents it.
    bool removeInf = true;
    if (win::RegKey key = win::OpenRegKey(root.get(), base + driverName, KEY_READ))
        if (const auto leave = win::ReadRegDword(key.get(), L"Leave OEM INF")) removeInf = *leave != 0;
    // Comes before the registry deletion and does not depend on it: the INF files may be gone even
    // when this method then returns false.
    if (removeInf) LeaveOEMInf(driverName, L"Printer");

    if (!win::OpenRegKey(root.get(), base, KEY_READ)) return false;
    if (!win::DeleteRegTree(root.get(), base + driverName)) return false;
    // While other drivers are listed, the maker's key must stay for them. Once the last one is
    // gone, the whole key is deleted with everything under it.
    if (win::RegKey drivers = win::OpenRegKey(root.get(), base, KEY_READ))
        if (win::RegSubkeyCount(drivers.get()).value_or(0) > 0) return true;
    return win::DeleteRegTree(root.get(), makerKey);
}

// --- installed GPD version ---------------------------------------------------

void GetInstalledGPDVersion(const std::wstring& driverName, std::vector<std::wstring>& queues, std::wstring& version,
                            const TQueueSnapshot* snapshot) {
    queues.clear();
    version.clear();
    // Declared at this level because the snapshot pointer may be set to it and is used until the
    // end of the method.
    TQueueSnapshot read;
    if (!snapshot) {
        GetPrinterList(&read.names);
        read.drivers = LocalQueueDrivers();
        snapshot = &read;
    }
    // A local queue of another driver is passed over without opening it; the
    // others (connections, names the list gave without their port) are opened.
    for (const auto& queue : snapshot->names) {
        const auto local = snapshot->drivers.find(queue);
        if (local != snapshot->drivers.end() && local->second != driverName) continue;
        win::PrinterHandle h = win::OpenPrinterHandle(queue.c_str());
        if (!h) continue;
        const auto bytes = win::SpoolerBytes(
            [&](BYTE* b, DWORD n, DWORD* needed) { return ::GetPrinterDriverW(h.get(), nullptr, 3, b, n, needed); });
        // The structure's strings point into this same buffer, so it has to outlive their use
        // below. A queue whose driver data cannot be read is skipped.
        if (!bytes || bytes->size() < sizeof(DRIVER_INFO_3W)) continue;
        const auto& d = *reinterpret_cast<const DRIVER_INFO_3W*>(bytes->data());
        if (!d.pName || driverName != d.pName) continue;
        // The queue is listed before its version is read, so one whose data file gives no version
        // still counts. If several give a version, the last one read is returned.
        queues.push_back(queue);
        const std::wstring dataFile = d.pDataFile ? d.pDataFile : L"";
        std::string text;
        if (!win::ReadWholeFile(dataFile, text)) {
            // An unreadable data file ends the whole search with an exception. The error is taken
            // first, before building the message can change it.
            const DWORD error = ::GetLastError();
            throw core::EOSError(error, L"Cannot open file \"" + dataFile + L"\". " + win::systemErrorText(error));
        }
        if (const auto v = core::GpdFileVersion(text)) version = win::fromAnsi(*v);
    }
}

// Fills queues with those that use the driver, even when the answer is false. A version part that
// is not a number throws instead of counting as older or newer.
bool InstalledDriverIsOlder(const std::wstring& driverName, const std::wstring& required,
                            std::vector<std::wstring>& queues) {
    std::wstring installed;
    GetInstalledGPDVersion(driverName, queues, installed);
    const core::VersionAge age = core::CompareInstalledVersion(installed, required);
    if (age.badComponent) throw core::EUserError(L"'" + *age.badComponent + L"' is not a valid integer value");
    return age.older;
}

// True means that nothing stands in the way: no version is required, the driver is not older, or
// its queues were all deleted. result is written only when a queue was tried, so the caller should
// read it only after false.
bool RemoveOlderDriverQueues(const TRemovalContext& removal, const std::wstring& driverName, const std::wstring& required,
                             TRemovalResult& result, std::wstring* stoppedAt) {
    if (required.empty()) return true;
    std::vector<std::wstring> queues;
    if (!InstalledDriverIsOlder(driverName, required, queues)) return true;
    for (const auto& queue : queues) {
        // Set anew for each queue, because DeletePrinterAndDriver may have turned it off.
        bool deleteDriver = true;
        result = DeletePrinterAndDriver(removal, queue, deleteDriver);
        if (result == TRemovalResult::Deleted) continue;
        // Stops at the first queue that gives anything but Deleted, which includes DriverStays.
        // Queues deleted before it are not put back.
        if (stoppedAt) *stoppedAt = queue;
        return false;
    }
    return true;
}
