// The installer run by switches, for administrators: an install or a
// removal without the windows (and with /quiet without any box), the
// listing, the usage text, and the exit codes that tell what happened.
#pragma once
#include "core/StartupOptions.h"

// Exit codes in the Windows Installer convention.
enum TUnattendedExit : int {
    kExitSuccess = 0,
    kExitNotInstalled = 1,          // /detect: the entry is not installed (or older, or unknown)
    kExitBadSwitch = 87,            // ERROR_INVALID_PARAMETER
    kExitCancelled = 1602,          // ERROR_INSTALL_USEREXIT
    kExitFailed = 1603,             // ERROR_INSTALL_FAILURE
    kExitAnotherInstall = 1618,     // ERROR_INSTALL_ALREADY_RUNNING
    kExitRestartStarted = 1641,     // ERROR_SUCCESS_REBOOT_INITIATED
    kExitRestartNeeded = 3010,      // ERROR_SUCCESS_REBOOT_REQUIRED
};

// Runs what the switches ask and returns the program's exit code. The
// workspace is made and removed here.
int RunUnattended(const core::StartupOptions& options);
