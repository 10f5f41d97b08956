// The install lock as the windows take it: two installs never run at once,
// in this program or another.
#pragma once
#include <windows.h>

#include "system/InstallMutex.h"

// Takes `lock` for an install a window starts. False when another install
// holds it, or when the lock's name belongs to somebody else: the user has
// been told so in a box owned by `owner`, and the step log says the install
// did not start.
bool TakeInstallLockForWindow(TInstallMutex& lock, HWND owner);
