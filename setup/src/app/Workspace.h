// Start-up and shutdown of the installer: the per-run workspace, the
// extracted files and the two configuration files.
#pragma once
#include <string>

#include "core/UserError.h"

// A start-up failure whose text is shown to the user before the program ends.
class EStartupError : public core::EUserError {
public:
    using core::EUserError::EUserError;
};

enum class TResLoadResult { Ready, SetupIniMissing };

// Creates the workspace, extracts the language file and the helper
// binaries, and loads Setup.Ini and the language file. Raises
// EStartupError or core::EConfigError; a missing Setup.Ini has been
// reported to the user (with `reportMissingIni`) when SetupIniMissing
// comes back.
TResLoadResult ResLoad(const std::wstring& language, bool reportMissingIni = true);

// The step log of interactive installs (and of unattended ones without
// /log:), beside the workspaces: (temp)Orvandel\Drovane\install.log.
std::wstring InstallLogPath();
// Opens that log for the step log (its folder made when missing).
void OpenInstallLog();
// Deletes the workspace, best effort.
void ResUnload();

std::wstring GetTempDirectory();  // the temporary folder, long form, trailing backslash
int GetWindowsVersion();          // major * 10 + minor
bool IsWow64();
