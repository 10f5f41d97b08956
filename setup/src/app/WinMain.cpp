// Program entry of the installer: command line, workspace, windows, message loop.
#include <windows.h>

#include <commctrl.h>
#include <delayimp.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/Unattended.h"
#include "core/DialogFormat.h"
#include "core/StartupOptions.h"
#include "forms/MainWindow.h"
#include "forms/ManagerWindow.h"
#include "forms/SkinnedMainWindow.h"
#include "forms/SplashWindow.h"
#include "state/AppState.h"
#include "state/Workspace.h"
#include "system/SpoolerCheck.h"
#include "system/StepLog.h"
#include "ui/Forms.h"
#include "win/Process.h"

namespace {

// The spooler's and the shell's libraries, loaded when first called, come
// from the system directory by full path: on a loader that cannot narrow
// the search, a load by name would look in the program's folder first.
FARPROC WINAPI LoadDelayedFromSystem(unsigned notify, PDelayLoadInfo info) {
    if (notify != dliNotePreLoadLibrary || !info || !info->szDll) return nullptr;
    const std::string name = info->szDll;
    win::Library library = win::LoadSystemLibrary(std::wstring(name.begin(), name.end()).c_str());
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(library.release()));
}

// Libraries are looked up in the system directory only; our own are
// loaded by full path, so nothing planted beside the program or in the
// working directory is picked up.
void NarrowDllSearch() {
    __pfnDliNotifyHook2 = &LoadDelayedFromSystem;
    win::NarrowLibrarySearch();
}

// The parameters as the C runtime split them at start, by the platform's
// rules; no shell library is loaded for it.
std::vector<std::wstring> CommandLineParameters() {
    std::vector<std::wstring> params;
    for (int i = 1; __wargv && i < __argc; ++i) params.emplace_back(__wargv[i]);
    return params;
}

// The standard error box, captioned from the language file when it was read.
void UseLanguageErrorTitle() {
    if (!g_strInstaller.ErrorTitle.empty()) ui::Application().SetErrorTitle(g_strInstaller.ErrorTitle);
}

int ShowStartupError(const std::wstring& text) {
    UseLanguageErrorTitle();
    ui::Application().ShowError(nullptr, text);
    return 1;
}

// The Resource copy is made once the first window has painted itself: a
// timer's turn comes after the painting.
void CALLBACK CopyResourcesBehindTheWindow(HWND, UINT, UINT_PTR timer, DWORD) noexcept {
    ::KillTimer(nullptr, timer);
    StartResourceCopy();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    NarrowDllSearch();
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);

    const core::StartupOptions options = core::ParseStartupOptions(CommandLineParameters());
    // Switches for administrators: no window of the installer's own.
    if (options.Unattended()) return RunUnattended(options);
    {
        // Windows that are not shown at start are made when first needed.
        ui::TLazyForm<TFormManager> manager([] { return std::make_unique<TFormManager>(); });
        std::unique_ptr<ui::TForm> installer;
        ui::TForm* mainForm = nullptr;
        try {
            // A missing Setup.Ini has been reported; the program ends as after any failed start.
            // The spooler's first answer (its libraries loaded on the way) is
            // asked by the workspace's thread while the first window is made.
            if (ResLoad(options.language, {.askSpooler = true}) == TResLoadResult::SetupIniMissing) return 1;
            // Entry 0 chooses the installer window: the skinned one, or the classic one.
            TRInstallInfo first;
            g_InstallInfos.GetInstallInfo(0, first);
            const bool skinned = first.ViewMode == 2;
            // The skinned window's pictures are read on a thread meanwhile.
            if (skinned) TFormMainV2::PreloadOpeningPictures();
            UseLanguageErrorTitle();
            std::unique_ptr<TfrmWelcome> splash;
            const auto makeInstaller = [&] {
                if (skinned) {
                    installer = std::make_unique<TFormMainV2>(manager);
                } else {
                    auto classic = std::make_unique<TFormMain>(manager);
                    classic->TakeFirstSplash(std::move(splash));
                    installer = std::move(classic);
                }
                installer->Create();
            };
            // The first window a person sees is made while the workspace is
            // filled, and shown once it is whole. The maker's splash comes
            // first, and the classic window is made behind it.
            if (!options.managerMode && !skinned && TFormMain::GreetsWithSplash()) {
                splash = TFormMain::MakeSplash();
            } else {
                makeInstaller();
            }
            AwaitWorkspace();  // and the install log, for a user to send to support
            // Without the spooler no window here could do anything: none is
            // shown (one made already goes unseen).
            if (const std::optional<unsigned long> code = SpoolerAnswerAtStart()) {
                installer.reset();
                splash.reset();
                steplog::Write(L"The Print Spooler service does not answer: code " + std::to_wstring(*code) + L".");
                ShowStartupError(core::FormatDialogText(g_strInstaller.SpoolerNotRunning, {SpoolerAnswerText(*code)}));
                ResUnload();
                return 1;
            }
            if (splash) {
                splash->Show(SW_SHOW);
                ::UpdateWindow(splash->Handle());
            }
            if (!installer) makeInstaller();
            // In manager mode the manager is the main window (it lists the
            // spooler's queues and the workspace's USB library's ports); the
            // installer window is made too, never shown.
            if (options.managerMode) manager.Get();
            mainForm = options.managerMode ? manager.IfCreated() : installer.get();
        } catch (const core::EUserError& e) {
            installer.reset();  // with the splash it may have taken
            return ShowStartupError(e.Message());
        } catch (const std::exception&) {
            installer.reset();
            return ShowStartupError(L"The program could not start.");
        }
        ::SetTimer(nullptr, 0, 0, &CopyResourcesBehindTheWindow);
        ui::Application().Run(*mainForm, showCommand);
    }
    ResUnload();
    return 0;
}
