// Program entry of the installer: command line, workspace, windows, message loop.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <memory>

#include "AppState.h"
#include "Workspace.h"
#include "core/StartupOptions.h"
#include "uMain.h"
#include "uManager.h"

namespace {

// Libraries are looked up in the system directory only; our own are
// loaded by full path, so nothing planted beside the program or in the
// working directory is picked up.
void NarrowDllSearch() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    auto setDefault = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                                   reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")))
                             : nullptr;
    if (setDefault) setDefault(0x00000800 /*LOAD_LIBRARY_SEARCH_SYSTEM32*/);
    ::SetDllDirectoryW(L"");
}

std::vector<std::wstring> CommandLineParameters() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::wstring> params;
    for (int i = 1; argv && i < argc; ++i) params.emplace_back(argv[i]);
    if (argv) ::LocalFree(argv);
    return params;
}

int ShowStartupError(const std::wstring& text) {
    const std::wstring title = g_strInstaller.ErrorTitle.empty() ? L"Error" : g_strInstaller.ErrorTitle;
    ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    NarrowDllSearch();
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);

    const core::StartupOptions options = core::ParseStartupOptions(CommandLineParameters());
    std::unique_ptr<TFormManager> manager;
    std::unique_ptr<TFormMain> main;
    try {
        // A missing Setup.Ini has been reported; the program ends as after any failed start.
        if (_ResLoad(options.language) == TResLoadResult::SetupIniMissing) return 1;
        if (options.managerMode) {
            manager = std::make_unique<TFormManager>();
            manager->Create();
        }
        TRInstallInfo first;
        g_InstallInfos.GetInstallInfo(0, first);
        main = std::make_unique<TFormMain>();
        if (!manager) {
            manager = std::make_unique<TFormManager>();
            main->Create(manager.get());
            manager->Create();
        } else {
            main->Create(manager.get());
        }
    } catch (const core::EUserError& e) {
        return ShowStartupError(e.Message());
    } catch (const std::exception&) {
        return ShowStartupError(L"The program could not start.");
    }

    ::ShowWindow(options.managerMode ? manager->Handle() : main->Handle(), showCommand);
    ui::RunMessageLoop();
    main.reset();
    manager.reset();
    _ResUnload();
    return 0;
}
