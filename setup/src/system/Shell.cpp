// The shell's "open", bound at first use.
#include "system/Shell.h"

#include <objbase.h>

#include "win/Process.h"

namespace {

using ShellExecuteWFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();

// Bound once for the life of the process; the libraries stay loaded.
struct TShellCalls {
    win::Library shell = win::LoadSystemLibrary(L"shell32.dll");
    win::Library com = win::LoadSystemLibrary(L"ole32.dll");
    ShellExecuteWFn shellExecute = shell ? win::GetProc<ShellExecuteWFn>(shell.get(), "ShellExecuteW") : nullptr;
    CoInitializeExFn coInitializeEx = com ? win::GetProc<CoInitializeExFn>(com.get(), "CoInitializeEx") : nullptr;
    CoUninitializeFn coUninitialize = com ? win::GetProc<CoUninitializeFn>(com.get(), "CoUninitialize") : nullptr;
};

const TShellCalls& ShellCalls() {
    static const TShellCalls calls;
    return calls;
}

}  // namespace

INT_PTR ShellOpen(HWND owner, const std::wstring& target, const wchar_t* verb) {
    const TShellCalls& calls = ShellCalls();
    if (!calls.shellExecute) return 0;
    // The shell wants COM on the calling thread; a thread that has it already keeps its own.
    const bool com = calls.coInitializeEx && calls.coUninitialize &&
                     SUCCEEDED(calls.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    const HINSTANCE result = calls.shellExecute(owner, verb, target.c_str(), L"", nullptr, SW_SHOWNORMAL);
    if (com) calls.coUninitialize();
    return reinterpret_cast<INT_PTR>(result);
}
