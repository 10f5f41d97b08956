// The install lock as the windows take it.
#include "forms/InstallLock.h"

#include "state/AppState.h"
#include "system/StepLog.h"

// Tries the lock once and turns the outcome into a go or no-go for the caller. Busy and NotTrusted
// are logged before the box holds up the thread, then refuse; Failed is only logged and lets the
// install go on, so true does not prove that the lock is held.
bool TakeInstallLockForWindow(TInstallMutex& lock, HWND owner) {
    switch (lock.TryAcquire()) {
    case TInstallMutex::TState::Busy:
        steplog::Write(L"Another install of this package is running: the install does not start.");
        ::MessageBoxW(owner, g_strInstaller.InstallAnotherRunning.c_str(), g_strInstaller.NoticeTitle.c_str(),
                      MB_OK | MB_ICONWARNING);
        return false;
    case TInstallMutex::TState::NotTrusted:
        steplog::Write(kLockNotTrustedLog);
        ::MessageBoxW(owner, g_strInstaller.InstallLockNotTrusted.c_str(), g_strInstaller.ErrorTitle.c_str(),
                      MB_OK | MB_ICONERROR);
        return false;
    case TInstallMutex::TState::Failed:
        steplog::Write(L"The install lock cannot be made (" + std::to_wstring(::GetLastError()) + L"); going on without it.");
        break;
    case TInstallMutex::TState::Held:
        break;
    }
    // Reached after Held and Failed alike; the takeover is only logged and does not change the
    // answer.
    if (lock.TakenOver())
        steplog::Write(L"The install that held the lock before ended without letting it go (it crashed or was ended).");
    return true;
}
