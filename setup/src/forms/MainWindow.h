// The installer's windows. This one: the classic main window. It shows the
// maker's logo and title, lists the install entries, links the selected
// entry's documents, opens the manager, and installs the selected entry
// through the install engine on its own thread, as the engine's host.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InstallEngine.h"
#include "forms/SearchingWindow.h"
#include "forms/SplashWindow.h"
#include "system/InstallMutex.h"
#include "ui/Forms.h"
#include "ui/Pictures.h"

class TFormManager;

class TFormMain : public ui::TForm, private IInstallHost {
public:
    // The manager is made when the user first asks for it.
    explicit TFormMain(ui::TLazyForm<TFormManager>& manager);
    ~TFormMain() override;

    // The maker's own brand is greeted by the splash before this window fades in.
    static bool GreetsWithSplash();
    // The splash in the maker's colour, made and not shown.
    static std::unique_ptr<TfrmWelcome> MakeSplash();
    // The splash of the first activation, put on the screen by the program's
    // start before this window was made (the first window a person sees).
    void TakeFirstSplash(std::unique_ptr<TfrmWelcome> splash) { m_firstSplash = std::move(splash); }

    void FormShow() override;
    void FormActivate();
    void lvPrintersSelectItem();
    void btnStartClick();
    void lvPrintersDblClick();
    void btnExitClick();
    void btnPrinterManagerClick();
    void lblReadGuideClick();
    void lblReadQuickGuideClick();
    void lblReadManualClick();
    void LblMouseMove(HWND label);
    void LblMouseLeave(HWND label);
    void imgLogoClick();
    void imgLogoMouseMove();
    void lblMainTitleDblClick();
    void tmrInstallingHintsTimer();
    void tmrSetup64ErrorTimer();

    [[nodiscard]] int Selected() const noexcept { return m_iSelect; }
    [[nodiscard]] TInstallProgress Progress() const noexcept { return m_InstallingProgress; }

protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void FormCreate() override;
    void DpiChanged() override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnCommand(int id, int code, HWND control) override;
    void OnNotify(NMHDR* hdr) override;
    void OnControlMouse(HWND control, UINT msg) override;

private:
    // IInstallHost: the classic window's side of an install.
    TInstallStyle Style() const override { return {}; }
    int Ask(const TInstallPrompt& prompt) override;
    void RunBlocking(const std::function<void()>& work) override;
    size_t WaitForAny(const HANDLE* handles, size_t count) override;
    void InstallStarting(bool searchFirst) override;
    void SetProgress(TInstallProgress progress) override;
    void RestoreControls() override;
    void InstallEnded() override;
    void ArmBridgeWatchdog(bool on) override;
    void RetryInstall(bool onlinePrompt) override;
    void OpenFile(const std::wstring& file) override;
    void EndProgram() override;

    void LoadOEMAppearance();
    // Once, at the first activation: the title band's layout by its texts, the
    // window's icon, the button glyphs and the list's printer picture.
    void LoadArtwork();
    void LoadIcons();
    void LoadLogo();
    void LayOutTitleBand();
    // Runs an install (or a late outcome handler) and the retries it asks for.
    void RunInstall(const std::function<void()>& first);
    // Takes the install lock for a run of the engine; false (the user told)
    // when another install holds it.
    bool TakeInstallLock();
    void EnableInstallControls(bool enable);
    void SetStatusText(const std::wstring& text);
    void OpenDocument(const std::wstring& document);
    // A label's width made to fit its text in its font.
    void FitLabelWidth(HWND label);
    void FadeIn();
    void DrawLogo(const DRAWITEMSTRUCT& item);
    LRESULT ControlColor(HDC dc, HWND control, UINT msg, WPARAM wp, LPARAM lp);
    void StopPrinterWatchers() noexcept;

    ui::TLazyForm<TFormManager>& m_manager;
    ui::TLazyForm<TFormSearching> m_searching;
    TInstallEngine m_engine;
    TInstallMutex m_installLock;  // held while this window installs

    std::wstring m_strManufactor;
    std::wstring m_strLogoURL;
    TInstallProgress m_InstallingProgress = TInstallProgress::IPNotStart;
    int m_iWinVer = 0;
    bool m_bWow64 = false;
    int m_iSelect = -1;

    COLORREF m_oemColor = RGB(0x80, 0x00, 0x80);
    ui::TPicture m_logo;
    win::Brush m_whiteBrush;
    win::Brush m_infoBrush;
    HWND m_hoverLabel = nullptr;
    int m_hintsCounter = 0;           // the hints timer's tag: dots 0 to 6
    int m_busy = 0;                   // an install (with its questions and boxes) runs
    std::optional<bool> m_pendingRetry;  // a retry asked for by the failure handler: its online prompt
    bool m_artworkLoaded = false;
    SIZE m_iconSpacing{};  // of the printers' list, in designed pixels
    bool m_hourglass = false;         // from the start of an install's work to its end
    bool m_activatePending = false;   // an activation's steps are queued
    bool m_activating = false;        // the activation steps run (splash, fade, list)
    bool m_closeAfterActivation = false;
    ui::TForm* m_splash = nullptr;    // the splash while it is shown
    std::unique_ptr<TfrmWelcome> m_firstSplash;  // shown before this window was made, until its activation
    win::Icon m_programIcon, m_smallIcon, m_glyphStart, m_glyphExit, m_glyphManager;

    // The printer-change watchers of the title: they end with the window.
    win::KernelHandle m_stopWatchers;
    std::vector<win::KernelHandle> m_watchers;
};
