// The installer's system wrappers: spooler, ports, USB printers, spooler
// change notifications, profile files, processes, elevation and folder
// security. This header: token privileges, restart, the program's folder,
// and the process, library and device-ID helpers used by name.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/DeviceId.h"
#include "core/UserError.h"
#include "win/Handle.h"
#include "win/Process.h"

using core::EOSError;
using core::GetDeviceIdField;
using core::KeepItemsWithPrefix;
using core::RemoveListedItems;
using win::GetProc;
using win::LoadSystemLibrary;
using win::RunCMD;
using win::SystemDirectory;

// The folder of the program file, with a trailing backslash: the driver
// folders, the Resource folder and DER_ER.DLL are looked for there.
inline std::wstring ProgramPath() { return win::ProgramFolder(); }

// Enables or disables a privilege of this process's token. True when the
// token was adjusted; otherwise throws EOSError with the system's text (also
// for a privilege the user does not hold, ERROR_NOT_ALL_ASSIGNED).
bool SetPrivilege(const std::wstring& privilege, bool enable);

// Asks Windows to restart (forcing hung programs to close) after enabling the
// shutdown privilege; throws as SetPrivilege does.
bool RebootWindows();
