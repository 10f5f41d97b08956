// What the install engine asks of whoever runs it: a window on its own
// thread (the classic main window), a progress window's install thread, or a
// run without any window. The engine decides; the host asks the user, shows
// progress, restores its controls and waits in the way its thread must.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "engine/DriverStaging.h"
#include "engine/InstallContext.h"

// The questions and boxes of an install, so that a host without a user can
// answer each by rule and a test can tell them apart.
enum class TPromptKind {
    UninstallOlderDriver,  // Yes/No: remove the older driver of the model first?
    OlderDriverPrinting,   // error: a queue of the older driver still has jobs
    OlderDriverNotDeleted, // error: the older driver's queue could not be deleted
    RestartAfterRemoval,   // Yes/No: driver files are in use; restart Windows now?
    BeforeInstall,         // Yes/No: connect and switch on the printer, then Yes
    InstallSucceeded,      // information: queue and port
    InstallIncomplete,     // warning: queue and port, and the settings that could not be applied
    InstallFailedUnknown,  // warning: the printer UI made no (single) new queue
    InstallCancelled,      // plain: staging failed
    InstallFailed,         // information: the system's text for the code
    RetryOnline,           // Yes/No/Cancel: the printer is gone; retry online, install offline or stop
};

struct TInstallPrompt {
    TPromptKind Kind;
    std::wstring Text;
    std::wstring Caption;
    UINT Type;  // MB_ buttons and icon
};

// Where the window styles' installs differ, as the host's answers.
struct TInstallStyle {
    // What staging hands back after registration (classic: the system's copy or failure).
    TBufferEnding Staging = TBufferEnding::Classic;
    // A No to the restart question after a failed driver removal goes on with the install.
    bool ContinueWithoutRestart = false;
    // After a successful in-process online install the entry's AfterRun is opened there already.
    bool AfterRunAfterOnlineInstall = false;
};

// How an outcome handler ended an install (a retry it asks for ends it again).
struct TInstallReport {
    bool Succeeded = false;
    std::wstring Queue, Port;    // the new queue and its port (success)
    bool RestartNeeded = false;  // its print processor was set: some settings take effect after a restart
    DWORD Code = 0;              // the failure's code
};

class IInstallHost {
public:
    virtual ~IInstallHost() = default;

    virtual TInstallStyle Style() const = 0;

    // Shows a question or box; the button chosen (IDOK, IDYES, IDNO, IDCANCEL).
    virtual int Ask(const TInstallPrompt& prompt) = 0;

    // Runs a piece of work that blocks (library calls, the printer UI, file
    // copies) and returns when it is done, rethrowing what it raised. A
    // window's own thread keeps handling its messages meanwhile.
    virtual void RunBlocking(const std::function<void()>& work) = 0;
    // Waits until one of the handles is signalled and returns its index,
    // handling the thread's messages meanwhile where that is needed.
    virtual size_t WaitForAny(const HANDLE* handles, size_t count) = 0;

    // The install passed its questions: controls off, progress on; with
    // `searchFirst` the searching window is shown first (the entry's ForceOnlineCheck).
    virtual void InstallStarting(bool searchFirst) = 0;
    virtual void SetProgress(TInstallProgress progress) = 0;
    // An outcome handler runs: the window shows again, the install state is
    // IPInstalled, the controls are back and the bridge watchdog is off.
    virtual void RestoreControls() = 0;
    // Every ending of an install, also by an error: the host is idle again.
    virtual void InstallEnded() = 0;
    // The success handler marks the progress as finished.
    virtual void SetDriverInstallFinish() {}
    // The bridge's watchdog timer on or off.
    virtual void ArmBridgeWatchdog(bool on) = 0;

    // The failure handler asks for a completely new install of the same
    // entry, with or without the online prompt.
    virtual void RetryInstall(bool onlinePrompt) = 0;
    // Opens a file with the shell's "open" verb (the entry's AfterRun).
    virtual void OpenFile(const std::wstring& file) = 0;
    // Windows accepted a restart: the program ends.
    virtual void EndProgram() = 0;

    // The outcome handler's report, before its box is shown.
    virtual void InstallReported(const TInstallReport& /*report*/) {}

    // A step the engine reports for diagnosis (not shown to the user); it
    // is in the step log already.
    virtual void Log(const std::wstring& /*line*/) {}
};
