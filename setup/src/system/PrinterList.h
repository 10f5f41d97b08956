// Printer names, print jobs and the default printer.
#pragma once
#include <string>
#include <vector>

// Every printer the user can print to (local queues and connections), names
// as the spooler gives them, in its order.
std::vector<std::wstring> EnumPrinterNames();

// Fills `list` with the printer names, each without an " on <its port>" tail, and
// returns the default printer's index, or -1. Without printers or without a
// list, -1 and the list is left as it was.
int GetPrinterList(std::vector<std::wstring>* list);

// GetPrinterList's names, from the local queues a caller has read already
// (name and port, in the spooler's order) and the connections read here.
struct TLocalQueue {
    std::wstring name, port;
};
std::vector<std::wstring> PrinterListOf(const std::vector<TLocalQueue>& local);

// Number of jobs in the queue (0 when it cannot be read); with a list, one
// line per job: prefix, document name and "(" status text ")".
int GetPrinterJobs(const std::wstring& queueName, std::vector<std::wstring>* list, const std::wstring& prefix);

// The default printer's name as GetDefaultPrinterName reads it; empty when
// there is none or it cannot be read (the thread's last error then tells
// which: ERROR_FILE_NOT_FOUND means there is none).
std::wstring DefaultPrinterName();

// The default printer through the spooler's wide calls, the name sized by
// asking; false when the call fails (its last error is kept:
// ERROR_FILE_NOT_FOUND when there is no default printer).
bool GetDefaultPrinterName(std::wstring& name);
bool SetDefaultPrinterName(const std::wstring& name);
