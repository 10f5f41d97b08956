// Removal of queues and drivers, the uninstall registry and OEM INF cleanup, and the installed driver's GPD version.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/InstallContext.h"
#include "system/PrinterQueues.h"

// What a removal did; the numbers are the ones the step log shows.
enum class TRemovalResult : uint8_t {
    Deleted = 0,          // the queue is gone, and its driver when that was asked for
    QueuePrinting = 1,    // the queue has jobs: nothing changed
    QueueNotDeleted = 3,  // the queue was not deleted
    DriverStays = 4,      // the queue is gone, its driver not (files in use, or it could not be named)
    NameNotPassable = 5,  // the queue's name has a double quote: it is not handed to the printer UI, nothing changed
};
[[nodiscard]] constexpr unsigned RemovalCode(TRemovalResult result) noexcept { return static_cast<unsigned>(result); }

// Deletes the queue and, when `deleteDriver`, its driver unless another queue
// uses it (DriverStays clears `deleteDriver`). A non-empty maker also removes
// the driver's uninstall entry.
TRemovalResult DeletePrinterAndDriver(const TRemovalContext& removal, const std::wstring& queueName, bool& deleteDriver);

// Through the system printer UI: the out name is the queue's or driver's
// name when it is gone afterwards, else empty.
void UIDeletePrinter(const std::wstring& queueName, std::wstring& deletedName);
void UIDeletePrinterDriver(const TRemovalContext& removal, const std::wstring& driverName, std::wstring& deletedName);

// Through the spooler API, retried once after a pause; true when the driver was deleted.
bool DelSpecPrnDrv(const TRemovalContext& removal, const std::wstring& driverName);

// Makes the first printer the default when there is none or it names no queue.
void EnsureDefaultPrinter();

// DeletePrinterDriverExA bound at run time; false when it cannot be found or fails.
bool CallDeletePrinterDriverEx(const char* server, const char* environment, const char* driverName, DWORD deleteFlag,
                               DWORD versionFlag);

// Deletes the driver's key below the maker's uninstall entry (and the
// maker's entry with its last driver), removing the driver's OEM INF copies
// unless the key says to leave them. True when the key was deleted.
bool DelRegUninstallInfo(const TRemovalContext& removal, const std::wstring& driverName);

// Deletes the system INF folder's oem*.inf files (and their .pnf twins) that
// list the model for the class; the number found.
int LeaveOEMInf(const std::wstring& model, const std::wstring& infClass);

// True when the INF's provider has a models section listing the model and
// its class is exactly `infClass`.
bool InfListsDriver(const std::wstring& model, const std::wstring& infPath, const std::wstring& infClass);

// The installed queues whose driver is exactly `driverName`, and the version
// line of that driver's GPD (the last one found; empty when none). Throws
// core::EOSError when a data file cannot be read.
// The queues as GetPrinterList names them and the local queues' drivers,
// read once where several models are asked about (the listing).
struct TQueueSnapshot {
    std::vector<std::wstring> names;
    TQueueDrivers drivers;
};
// `snapshot`: the queues as the caller read them (else they are read here).
void GetInstalledGPDVersion(const std::wstring& driverName, std::vector<std::wstring>& queues, std::wstring& version,
                            const TQueueSnapshot* snapshot = nullptr);

// True when the installed GPD version is older than `required`; throws
// core::EUserError when a compared component is not an integer.
bool InstalledDriverIsOlder(const std::wstring& driverName, const std::wstring& required,
                            std::vector<std::wstring>& queues);

// Deletes every queue of an older installed driver (the driver goes with the
// last); true when nothing had to go or all went. `result` is the last
// DeletePrinterAndDriver result (unchanged when nothing had to go), and
// `stoppedAt` the queue the removal stopped at.
bool RemoveOlderDriverQueues(const TRemovalContext& removal, const std::wstring& driverName, const std::wstring& required,
                             TRemovalResult& result, std::wstring* stoppedAt = nullptr);
