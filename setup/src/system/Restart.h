// Token privileges and restarting Windows.
#pragma once
#include <windows.h>

#include <string>

#include "core/UserError.h"

// Enables or disables a privilege of this process's token. True when the
// token was adjusted; otherwise throws core::EOSError with the system's text (also
// for a privilege the user does not hold, ERROR_NOT_ALL_ASSIGNED).
bool SetPrivilege(const std::wstring& privilege, bool enable);

// Asks Windows to restart (forcing hung programs to close) after enabling the
// shutdown privilege; throws as SetPrivilege does.
bool RebootWindows();
