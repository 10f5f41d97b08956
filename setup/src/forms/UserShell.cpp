// Documents, links and follow-up programs opened from the windows.
#include "forms/UserShell.h"

#include "core/DialogFormat.h"
#include "state/AppState.h"
#include "system/Shell.h"

// Hands the target to ShellOpen and returns its result unchanged; only kShellNotOpenedElevated
// brings up a notice here, so reporting other failures is left to the caller.
INT_PTR OpenForUser(HWND owner, const std::wstring& target, const wchar_t* verb) {
    const INT_PTR result = ShellOpen(owner, target, verb);
    if (result == kShellNotOpenedElevated) {
        ::MessageBoxW(owner, core::FormatDialogText(g_strInstaller.NotOpenedElevated, {ShellTarget(target)}).c_str(),
                      g_strInstaller.NoticeTitle.c_str(), MB_OK | MB_ICONINFORMATION);
    }
    return result;
}
