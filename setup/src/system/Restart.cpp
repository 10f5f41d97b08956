// System helpers of the installer: token privileges and restart.
#include "system/Restart.h"

#include "win/Handle.h"
#include "win/Text.h"

// Adjusts one privilege in the process token and, built on that, restarts Windows. Each step that
// fails leaves its system error in `error`, and a single place at the end turns it into the
// exception. The restart needs the shutdown privilege enabled first, so ExitWindowsEx is not
// reached when that throws.
bool SetPrivilege(const std::wstring& privilege, bool enable) {
    DWORD error = ERROR_SUCCESS;
    win::KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put())) {
        error = ::GetLastError();
    } else {
        TOKEN_PRIVILEGES wanted{};
        if (!::LookupPrivilegeValueW(nullptr, privilege.c_str(), &wanted.Privileges[0].Luid)) {
            error = ::GetLastError();
        } else {
            wanted.PrivilegeCount = 1;
            wanted.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
            TOKEN_PRIVILEGES previous{};
            DWORD previousSize = sizeof previous;
            // Succeeds with ERROR_NOT_ALL_ASSIGNED when the token lacks the privilege.
            ::AdjustTokenPrivileges(token.get(), FALSE, &wanted, sizeof previous, &previous, &previousSize);
            // Read straight after the call, before another API call can replace it.
            error = ::GetLastError();
        }
    }
    if (error != ERROR_SUCCESS) throw core::EOSError(error, win::systemErrorText(error));
    return true;
}

bool RebootWindows() {
    if (!SetPrivilege(SE_SHUTDOWN_NAME, true)) return false;
    return ::ExitWindowsEx(EWX_REBOOT | EWX_FORCEIFHUNG, 0) != FALSE;
}
