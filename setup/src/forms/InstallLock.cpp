// The install lock as the windows take it.
#include "forms/InstallLock.h"

#include "state/AppState.h"
#include "system/StepLog.h"

bool TakeInstallLockForWindow(TInstallMutex& lock, HWND owner) {
    if (lock.TryAcquire() == TInstallMutex::TState::Busy) {
        steplog::Write(L"Another install of this package is running: the install does not start.");
        ::MessageBoxW(owner, g_strInstaller.InstallAnotherRunning.c_str(), g_strInstaller.NoticeTitle.c_str(),
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    if (lock.TakenOver())
        steplog::Write(L"The install that held the lock before ended without letting it go (it crashed or was ended).");
    return true;
}
