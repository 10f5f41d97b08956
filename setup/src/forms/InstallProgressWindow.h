// The skinned main window's progress window and its install thread: a small
// borderless window shown modally while the install engine runs on a thread
// of its own; the window is the engine's host and the owner of the install
// (library boxes, the bridge's reports, every question and box).
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/InstallEngine.h"
#include "ui/Forms.h"

class TFormInstalling;

// The skinned window's install state: StartDriverInstall sets IPNotStart,
// the install thread IPInstalling, the outcome handlers IPInstalled.
extern std::atomic<TInstallProgress> g_InstallingProgress;

// One run of the orchestration on a thread of its own. Created suspended
// (nothing runs before Start); the thread is waited for when the object goes.
class TThreadInstallDriver {
public:
    TThreadInstallDriver(TFormInstalling& form, bool bOnlinePrompt);
    ~TThreadInstallDriver();
    TThreadInstallDriver(const TThreadInstallDriver&) = delete;
    TThreadInstallDriver& operator=(const TThreadInstallDriver&) = delete;

    void Start();
    [[nodiscard]] HANDLE Handle() const noexcept { return m_thread.get(); }

    const bool OnlinePrompt;

private:
    static DWORD WINAPI ThreadProc(void* self) noexcept;
    void Execute() noexcept;

    TFormInstalling& m_form;
    win::KernelHandle m_thread;
};

class TFormInstalling : public ui::TForm, private IInstallHost {
public:
    TFormInstalling();
    ~TFormInstalling() override;

    // The older-driver check of the skinned install for entry g_iSelect, on
    // the user-interface thread before the window shows; false: stop.
    bool OlderDriverCheck();

    void FormShow();
    void tmrInstallStartTimer();
    void tmrInstallingHintsTimer();
    void tmrSetup64ErrorTimer();
    // The bar full and the text InstallEnd (handed to the window's thread).
    void SetDriverInstallFinish() override;

    [[nodiscard]] uint32_t PassTime() const noexcept { return m_iPassTime; }

protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void FormCreate() override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    friend class TThreadInstallDriver;

    // IInstallHost: the install thread's side (and the UI thread's for the older-driver check).
    TInstallStyle Style() const override;
    int Ask(const TInstallPrompt& prompt) override;
    void RunBlocking(const std::function<void()>& work) override;
    size_t WaitForAny(const HANDLE* handles, size_t count) override;
    void InstallStarting(bool /*searchFirst*/) override {}
    void SetProgress(TInstallProgress progress) override;
    void RestoreControls() override;
    void InstallEnded() override {}
    void ArmBridgeWatchdog(bool on) override;
    void RetryInstall(bool onlinePrompt) override;
    void OpenFile(const std::wstring& file) override;
    void EndProgram() override;

    [[nodiscard]] bool OnOwnThread() const;
    // Starts a further install thread; false (with the error box shown) when none could be made.
    bool StartInstallThread(bool bOnlinePrompt);
    // The end of an install thread: a retry it asked for runs on a new
    // thread, else the window closes and the main window takes over again.
    void InstallThreadEnded();
    void CloseInstalling();
    void SetBarPosition(int position);

    TInstallEngine m_engine{*this};
    uint32_t m_iPassTime = 0;
    int m_hintsTag = 0;  // the hints timer's tag counter: 0 to 6, kept between installs

    std::mutex m_threadsLock;
    std::vector<std::unique_ptr<TThreadInstallDriver>> m_threads;
    std::optional<bool> m_retry;  // asked for by the failure handler on the running thread
};
