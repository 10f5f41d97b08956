// Spooler queries and queue configuration: queues, drivers, ports, online state, new queues.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// A queue's level-2 record, copied out of the spooler's buffer so that it
// stays valid after the call.
struct TPrinterInfo2 {
    std::wstring ServerName, PrinterName, ShareName, PortName, DriverName, Comment, Location;
    std::wstring SepFile, PrintProcessor, Datatype, Parameters;
    std::vector<BYTE> DevMode;  // public and private part; empty when the queue has none
    DWORD Attributes = 0, Priority = 0, DefaultPriority = 0, StartTime = 0, UntilTime = 0;
    DWORD Status = 0, cJobs = 0, AveragePPM = 0;
};

// A local queue of that name exists (case-insensitive).
bool PrinterExists(const std::wstring& name);
// The driver of each local queue, by the queue's name, from one enumeration.
using TQueueDrivers = std::map<std::wstring, std::wstring>;
TQueueDrivers LocalQueueDrivers();
// A driver of this program's own environment has that name (case-insensitive).
bool PrinterDriverExists(const std::wstring& driverName);
// The spooler lists a port of exactly that name (case-sensitive).
bool PortExists(const std::wstring& portName);

// The queue's port or driver; empty when the queue cannot be read.
std::wstring GetPrinterPort(const std::wstring& name);
std::wstring GetPrinterDriverName(const std::wstring& name);
// True when the queue could be read; `online` is false when it works offline.
bool GetPrinterOnline(const std::wstring& name, bool& online);

// Change one thing of a queue and write every other field back as it was;
// true when the spooler stored the change.
bool SetPrinterOnline(const std::wstring& name, bool online);
bool SetPrinterPort(const std::wstring& name, const std::wstring& port);

// A new local queue on LPT1: with the standard devmode below; the caller
// moves it to its real port afterwards.
bool AddPrinterQueue(const std::wstring& driverName, const std::wstring& queueName);
// Deletes the queue through the spooler (its driver stays).
bool DeletePrinterQueue(const std::wstring& queueName);
// The 220-byte public devmode a new queue starts with (A4 portrait, 180 dpi).
DEVMODEW DefaultQueueDevMode(const std::wstring& queueName);

// The queue of exactly that name among the local queues; `driverShared` when
// another local queue uses the same driver. False when the queues cannot be
// listed; `info` stays empty when the queue is not among them.
bool FindPrinterInfo(const std::wstring& name, std::optional<TPrinterInfo2>& info, bool& driverShared);

// The queue's level-2 record, or nothing when it cannot be opened or read.
std::optional<TPrinterInfo2> ReadPrinterInfo2(const std::wstring& name);
