// The progress window of the skinned install and the install thread.
#include "forms/InstallProgressWindow.h"

#include <commctrl.h>

#include "engine/OnlineInstall.h"
#include "forms/ControlIds.h"
#include "forms/UserShell.h"
#include "state/AppState.h"
#include "ui/Accessible.h"
#include "ui/Messages.h"
#include "ui/Waits.h"
#include "win/Handle.h"
#include "win/Text.h"

using core::TControlKind;

std::atomic<TInstallProgress> g_InstallingProgress{TInstallProgress::IPNotStart};

namespace {

constexpr int kBarMax = 120;  // the hints cycle 0, 20, ..., 120 shows every step

}  // namespace

// --- the install thread ------------------------------------------------------

TThreadInstallDriver::TThreadInstallDriver(TFormInstalling& form, bool bOnlinePrompt)
    : OnlinePrompt(bOnlinePrompt), m_form(form) {
    m_thread.reset(::CreateThread(nullptr, 0, &TThreadInstallDriver::ThreadProc, this, CREATE_SUSPENDED, nullptr));
    if (!m_thread) {
        const DWORD e = ::GetLastError();
        throw core::EUserError(L"The install could not be started:\r\n" + win::systemErrorText(e));
    }
}

TThreadInstallDriver::~TThreadInstallDriver() {
    if (!m_thread) return;
    // A thread never started ends without running; a started one is waited
    // for, handling this thread's messages, since it hands work over to them.
    ::ResumeThread(m_thread.get());
    const HANDLE h = m_thread.get();
    try {
        ui::WaitPumping(&h, 1);
    } catch (...) {
        ::WaitForSingleObject(h, INFINITE);
    }
}

void TThreadInstallDriver::Start() { ::ResumeThread(m_thread.get()); }

DWORD WINAPI TThreadInstallDriver::ThreadProc(void* self) noexcept {
    static_cast<TThreadInstallDriver*>(self)->Execute();
    return 0;
}

void TThreadInstallDriver::Execute() noexcept {
    try {
        g_InstallingProgress = TInstallProgress::IPInstalling;
        m_form.m_engine.DoInstallSelectPrinter(OnlinePrompt);
    } catch (...) {
        // The install cannot go on: the user reads why, in front of the
        // progress window, which then closes (see InstallThreadEnded).
        g_InstallingProgress = TInstallProgress::IPInstalled;
        ui::ShowCurrentError(m_form.Handle());
        std::lock_guard lock(m_form.m_threadsLock);
        m_form.m_retry.reset();
    }
    m_form.InstallThreadEnded();
}

// --- the window ----------------------------------------------------------------

TFormInstalling::TFormInstalling() = default;

TFormInstalling::~TFormInstalling() {
    // Every install thread ends before the window goes.
    std::vector<std::unique_ptr<TThreadInstallDriver>> threads;
    for (;;) {
        {
            std::lock_guard lock(m_threadsLock);
            threads.swap(m_threads);
        }
        if (threads.empty()) break;
        threads.clear();  // waits for each
    }
}

ui::TFormDesign TFormInstalling::Design() const {
    // Designed 322 x 130; FormCreate cuts it to 40.
    return {ui::TFormKind::Borderless, L"FormInstalling", 322, 130, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW};
}

void TFormInstalling::CreateControls() {
    const ui::TControlSpec controls[] = {
        {L"pb1", TControlKind::Other, PROGRESS_CLASSW, L"", WS_VISIBLE, 0, 0, 322, 17, IDC_INST_PB1},
        {L"lblInstallingText", TControlKind::Label, L"STATIC", L"", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 0, 20, 322,
         17, IDC_INST_LBL_INSTALLING_TEXT},
    };
    for (const auto& c : controls) AddControl(c);
    ::SendMessageW(Control(L"pb1"), PBM_SETRANGE32, 0, kBarMax);
    // A screen reader names the bar by the text under it ("Installing printer driver"); its value is the bar's own.
    ui::NameAfter(Control(L"pb1"), Control(L"lblInstallingText"));
    ::SendMessageW(Control(L"lblInstallingText"), WM_SETFONT, reinterpret_cast<WPARAM>(Font(13)), FALSE);
    AddComponent(L"tmrInstallStart", TControlKind::NonVisual);
    AddComponent(L"tmrInstallingHints", TControlKind::NonVisual);
    AddComponent(L"tmrSetup64Error", TControlKind::NonVisual);
}

void TFormInstalling::FormCreate() {
    RECT r;
    ::GetWindowRect(Handle(), &r);
    ::SetWindowPos(Handle(), nullptr, 0, 0, r.right - r.left, Scale(40), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TFormInstalling::OnOwnThread() const {
    return ::GetWindowThreadProcessId(Handle(), nullptr) == ::GetCurrentThreadId();
}

bool TFormInstalling::OlderDriverCheck() {
    // The context of this install: the entry, the libraries, and this window as its owner.
    m_engine.SetContext(MakeInstallContext(0, Handle()));
    return m_engine.OlderDriverCheck();
}

void TFormInstalling::FormShow() {
    m_iPassTime = 0;
    SetBarPosition(0);
    ::SetWindowTextW(Control(L"lblInstallingText"), g_strInstaller.Installing.c_str());
    if (!m_engine.HasContext()) m_engine.SetContext(MakeInstallContext(0, Handle()));
    RefreshSystemHW_Thread(InProcessDevSetupDll());
    ::SetTimer(Handle(), TIMER_INST_INSTALL_START, 500, nullptr);
    ::SetTimer(Handle(), TIMER_INST_INSTALLING_HINTS, 200, nullptr);
}

void TFormInstalling::tmrInstallStartTimer() {
    ::KillTimer(Handle(), TIMER_INST_INSTALL_START);
    if (!StartInstallThread(true)) CloseInstalling();
}

void TFormInstalling::tmrInstallingHintsTimer() {
    m_iPassTime += 200;
    ::SetWindowTextW(Control(L"lblInstallingText"), g_strInstaller.Installing.c_str());
    if (++m_hintsTag > 6) m_hintsTag = 0;
    SetBarPosition(m_hintsTag * 20);
}

void TFormInstalling::tmrSetup64ErrorTimer() {
    // The backstop for a bridge that ended unnoticed: the install thread's
    // wait ends as an aborted online install (reported with its own code).
    if (g_InstallingProgress != TInstallProgress::IPInstalling) return;
    if (m_engine.CheckBridgeEnded()) ::KillTimer(Handle(), TIMER_INST_SETUP64_ERROR);
}

void TFormInstalling::SetBarPosition(int position) {
    ::SendMessageW(Control(L"pb1"), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TFormInstalling::SetDriverInstallFinish() {
    Invoke([this] {
        ::KillTimer(Handle(), TIMER_INST_INSTALLING_HINTS);
        SetBarPosition(kBarMax);
        ::SetWindowTextW(Control(L"lblInstallingText"), g_strInstaller.InstallEnd.c_str());
    });
}

void TFormInstalling::CloseInstalling() {
    Invoke([this] {
        for (UINT_PTR timer : {TIMER_INST_INSTALL_START, TIMER_INST_INSTALLING_HINTS, TIMER_INST_SETUP64_ERROR})
            ::KillTimer(Handle(), timer);
        if (Modal())
            SetModalResult(ui::mrOk);
        else
            Hide();
    });
}

bool TFormInstalling::StartInstallThread(bool bOnlinePrompt) {
    try {
        auto thread = std::make_unique<TThreadInstallDriver>(*this, bOnlinePrompt);
        TThreadInstallDriver& started = *thread;
        {
            std::lock_guard lock(m_threadsLock);
            // Threads of earlier installs that have ended are let go.
            std::erase_if(m_threads, [](const auto& t) { return ::WaitForSingleObject(t->Handle(), 0) == WAIT_OBJECT_0; });
            m_threads.push_back(std::move(thread));
        }
        started.Start();
        return true;
    } catch (...) {
        ui::ShowCurrentError(Handle());
        return false;
    }
}

void TFormInstalling::InstallThreadEnded() {
    std::optional<bool> retry;
    {
        std::lock_guard lock(m_threadsLock);
        retry = std::exchange(m_retry, std::nullopt);
    }
    // The retry's thread takes the window over; it closes it when it ends.
    if (retry && StartInstallThread(*retry)) return;
    CloseInstalling();
}

LRESULT TFormInstalling::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case ui::WM_INSTALL_SUCCEEDED:
    case ui::WM_INSTALL_FAILED:
        // The bridge's report ends the install thread's wait for it; a report
        // no install waits for any more changes nothing.
        m_engine.TakeBridgeReport(msg == ui::WM_INSTALL_SUCCEEDED, static_cast<DWORD>(lp));
        return 0;
    case WM_TIMER:
        if (wp == TIMER_INST_INSTALL_START) tmrInstallStartTimer();
        else if (wp == TIMER_INST_INSTALLING_HINTS) tmrInstallingHintsTimer();
        else if (wp == TIMER_INST_SETUP64_ERROR) tmrSetup64ErrorTimer();
        return 0;
    case WM_CLOSE:
        return 0;  // only the install closes this window
    case WM_PAINT: {
        const win::PaintDC paint(Handle());
        const HDC dc = paint.get();
        RECT client;
        ::GetClientRect(Handle(), &client);
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
        // Without a frame the window would melt into the picture behind it.
        ::FrameRect(dc, &client, ::GetSysColorBrush(COLOR_BTNSHADOW));
        return 0;
    }
    default:
        return TForm::OnMessage(msg, wp, lp);
    }
}

// --- the engine's host -------------------------------------------------------------

TInstallStyle TFormInstalling::Style() const {
    TInstallStyle style;
    style.Staging = TBufferEnding::Skinned;
    style.ContinueWithoutRestart = true;
    style.AfterRunAfterOnlineInstall = true;
    return style;
}

int TFormInstalling::Ask(const TInstallPrompt& prompt) {
    // In front of the progress window while it shows; before, in front of the main window.
    HWND owner = Handle();
    if (!Visible() && ui::Application().MainForm()) owner = ui::Application().MainForm()->Handle();
    return ::MessageBoxW(owner, prompt.Text.c_str(), prompt.Caption.c_str(), prompt.Type);
}

void TFormInstalling::RunBlocking(const std::function<void()>& work) {
    if (OnOwnThread())
        ui::RunPumping(work);
    else
        work();
}

size_t TFormInstalling::WaitForAny(const HANDLE* handles, size_t count) {
    if (OnOwnThread()) return ui::WaitPumping(handles, count);
    const DWORD r = ::WaitForMultipleObjects(static_cast<DWORD>(count), handles, FALSE, INFINITE);
    if (r < WAIT_OBJECT_0 + count) return r - WAIT_OBJECT_0;
    if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count) return r - WAIT_ABANDONED_0;
    const DWORD e = ::GetLastError();
    throw core::EOSError(e, L"A wait of the install failed:\r\n" + win::systemErrorText(e));
}

void TFormInstalling::SetProgress(TInstallProgress progress) { g_InstallingProgress = progress; }

void TFormInstalling::RestoreControls() {
    g_InstallingProgress = TInstallProgress::IPInstalled;
    Invoke([this] { ::KillTimer(Handle(), TIMER_INST_SETUP64_ERROR); });
}

void TFormInstalling::ArmBridgeWatchdog(bool on) {
    Invoke([this, on] {
        if (on)
            ::SetTimer(Handle(), TIMER_INST_SETUP64_ERROR, 5000, nullptr);
        else
            ::KillTimer(Handle(), TIMER_INST_SETUP64_ERROR);
    });
}

void TFormInstalling::RetryInstall(bool onlinePrompt) {
    std::lock_guard lock(m_threadsLock);
    m_retry = onlinePrompt;
}

void TFormInstalling::OpenFile(const std::wstring& file) { OpenForUser(Handle(), file); }

void TFormInstalling::EndProgram() {
    // Windows is restarting: the program's loops end.
    Invoke([] { ::PostQuitMessage(0); });
}
