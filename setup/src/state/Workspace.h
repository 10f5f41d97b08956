// Start-up and shutdown of the installer: the per-run workspace, the
// extracted files and the two configuration files.
#pragma once
#include <optional>
#include <string>

#include "core/UserError.h"

// A start-up failure whose text is shown to the user before the program ends.
class EStartupError : public core::EUserError {
public:
    using core::EUserError::EUserError;
};

enum class TResLoadResult { Ready, SetupIniMissing };

struct TResLoadOptions {
    bool reportMissingIni = true;  // a missing Setup.Ini is told in a box
    bool openInstallLog = true;    // the install log is the step log once the workspace is whole
    bool askSpooler = false;       // the workspace's thread asks for the spooler's first answer
};

// Begins the workspace on a thread of its own (with `askSpooler` the
// spooler's first answer first, its libraries loaded on the way; then the
// folder, the language file, the helper binaries and a copy of the
// package's DER_ER.DLL, which is loaded from there; then, with
// `openInstallLog`, the install log is opened) and loads Setup.Ini and the
// language file meanwhile, the latter from the program's own copy of it.
// Raises EStartupError or core::EConfigError (the workspace's own error
// first, waited for); a missing Setup.Ini has been reported to the user
// (with `reportMissingIni`) when SetupIniMissing comes back. The
// workspace's paths, the log and the spooler's answer are there once
// AwaitWorkspace has returned.
TResLoadResult ResLoad(const std::wstring& language, TResLoadOptions options = {});
// Waits until the workspace that ResLoad began holds its files; raises its
// EStartupError. Returns at once after the first call.
void AwaitWorkspace();
// After AwaitWorkspace, where ResLoad asked the spooler: the code of a
// spooler that did not answer, nothing when it did.
std::optional<unsigned long> SpoolerAnswerAtStart();
// Copies the Resource folder beside the program into the workspace, on a
// thread of its own: the start calls it once its first window is on the
// screen. A copy that fails is logged and the pictures are read from the
// package instead. Only after AwaitWorkspace.
void StartResourceCopy() noexcept;
// Where the skinned window's pictures are read, with a trailing backslash:
// the workspace's copy of the Resource folder once it is whole, until then
// the package's own; empty without a Resource folder beside the program.
std::wstring ResourceFolder();

// Only what reads the install entries: the Windows version and Setup.Ini,
// without a workspace or anything else written (ResLoad ends with it).
// Raises core::EConfigError. `programFolder`: as win::ProgramFolder gives it.
TResLoadResult LoadEntries();
TResLoadResult LoadEntries(const std::wstring& programFolder);

// The step log of interactive installs (and of unattended ones without
// /log:), beside the workspaces in the folder that holds them (protected
// like them in an elevated run); ResLoad has made that folder.
std::wstring InstallLogPath();
// Opens that log for the step log (ResLoad does, unless told not to).
void OpenInstallLog();
// Deletes the workspace, best effort, once nothing is written into it any more.
void ResUnload();

// Where this run's workspace goes: below `strFolder`, in Orvandel\Drovane\.
struct TWorkspaceRoot {
    std::wstring strFolder;   // ends with a backslash
    bool bProtected = false;  // the folders below it are for administrators only
};

// An elevated run gets the program-data folder, protected: the user's own
// temporary folder is open to every program the user runs without
// elevation, which could replace the libraries and the bridge before they
// run with administrator rights. Any other run gets the user's temporary
// folder. Raises EStartupError when the program-data folder is unknown.
TWorkspaceRoot GetWorkspaceRoot();

// Creates a workspace folder that did not exist before, below the root,
// and returns it without a trailing backslash. Its name comes from the
// system's temporary-file naming in the folder that holds it, so nothing is
// made where the user's environment points. Below a protected root each
// folder is created for administrators only, and one that is already there
// is used only when no one else can change it. Raises EStartupError.
std::wstring CreateWorkspace(const TWorkspaceRoot& root);

std::wstring GetTempDirectory();         // the temporary folder, long form, trailing backslash
std::wstring GetProgramDataDirectory();  // the program-data folder, trailing backslash; empty when unknown
int GetWindowsVersion();                 // major * 10 + minor
bool IsWow64();
