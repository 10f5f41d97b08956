// Attached USB printers through the USB printer support library DER_ER.DLL, and the port a new queue can take.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/DeviceId.h"

// The two calls of DER_ER.DLL (__stdcall, undecorated names).
struct TDerErCalls {
    HMODULE module = nullptr;
    int(WINAPI* USBPrintRefresh)() = nullptr;
    int(WINAPI* GetUSBHWID)(int index, char* port, int portSize, char* deviceId, int deviceIdSize) = nullptr;
};

// Loads DER_ER.DLL from the first of `folders` that holds it, by full path:
// never from the working directory or PATH. Throws core::EOSError when no folder
// holds it, it cannot be loaded, or a call is missing. The library then stays
// loaded for the life of the process.
TDerErCalls LoadDerErFrom(const std::vector<std::wstring>& folders);

// Where the process-wide binding looks first instead of the program's
// folder: the protected workspace that holds the copy made at start, so the
// library loaded late (first offline install, manager, listing) is the one
// that was there at start, out of reach of programs without elevation.
void SetDerErFolder(const std::wstring& folder);

// The process-wide binding, made at the first use from that folder (the
// program's folder until one is set) or else the system directory. Throws as
// LoadDerErFrom does; a failed binding is tried again at the next use.
const TDerErCalls& DerEr();

// Unloads the process-wide binding, so the workspace's copy of the library
// can be deleted as the program ends; a later use binds it again.
void UnloadDerEr();

// A USB printer attached now: the spooler's name of its port (at most 255
// characters) and how it describes itself.
struct TAttachedUsbPrinter {
    std::wstring Port;
    core::UsbPrinterDescription Printer;
};

// Every USB printer DER_ER.DLL reports now, in its order. Throws core::EOSError
// when DER_ER.DLL cannot be bound.
std::vector<TAttachedUsbPrinter> AttachedUsbPrinters();

// The first attached USB printer that names the model (or whose compatible ID
// occurs in the hardware ID) and whose port no queue uses yet; its port name,
// or empty. Throws core::EOSError when DER_ER.DLL cannot be bound.
std::wstring GetOnlineUSBPortForNotInstallDriver(const std::wstring& model, const std::wstring& hardwareId);
