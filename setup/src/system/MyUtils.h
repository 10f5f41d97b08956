// System helpers: hidden console commands, token privileges, restart, and the device-ID and list helpers.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/DeviceId.h"
#include "core/InstallInfos.h"
#include "win/Handle.h"

using core::GetDeviceIdField;
using core::KeepItemsWithPrefix;
using core::RemoveListedItems;

// An operating-system failure that the installer lets reach its error box:
// the system's error code and a text a person can read.
class EOSError : public core::EUserError {
public:
    EOSError(DWORD code, std::wstring message) : core::EUserError(std::move(message)), m_dwCode(code) {}
    DWORD ErrorCode() const noexcept { return m_dwCode; }

private:
    DWORD m_dwCode;
};

// The system directory without a trailing backslash; empty if unknown.
std::wstring SystemDirectory();

// A library from the system directory, by full path, so that neither the
// working directory nor PATH can supply it. Empty when it cannot be loaded.
win::Library LoadSystemLibrary(const wchar_t* fileName);

// An entry point of a loaded library as the function type it has; null when missing.
template <typename F>
F GetProc(HMODULE module, const char* name) noexcept {
    // Through void(*)(), the one function type every other converts to without complaint.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

// Runs a command line hidden, with its standard output on a pipe, and blocks
// until the process ends. Each read of output becomes one item of `output`,
// and one more (empty) item ends the list.
// Result: -1 pipe not created, -2 process not started, 0 ran without output,
// 1 ran and output was captured.
int RunCMD(const std::wstring& commandLine, std::vector<std::wstring>& output);

// Enables or disables a privilege of this process's token. True when the
// token was adjusted; otherwise throws EOSError with the system's text (also
// for a privilege the user does not hold, ERROR_NOT_ALL_ASSIGNED).
bool SetPrivilege(const std::wstring& privilege, bool enable);

// Asks Windows to restart (forcing hung programs to close) after enabling the
// shutdown privilege; throws as SetPrivilege does.
bool RebootWindows();
