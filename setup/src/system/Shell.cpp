// The shell's "open" as the signed-in user, bound at first use.
#include "system/Shell.h"

#include <objbase.h>
#include <exdisp.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>

#include "system/Elevation.h"
#include "system/StepLog.h"
#include "win/Files.h"
#include "win/Process.h"

namespace {

using ShellExecuteWFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using FindExecutableWFn = HINSTANCE(WINAPI*)(LPCWSTR, LPCWSTR, LPWSTR);
using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);
using SysAllocStringFn = BSTR(WINAPI*)(const OLECHAR*);
using SysFreeStringFn = void(WINAPI*)(BSTR);

// Bound once for the life of the process; the libraries stay loaded.
struct TShellCalls {
    win::Library shell = win::LoadSystemLibrary(L"shell32.dll");
    win::Library com = win::LoadSystemLibrary(L"ole32.dll");
    win::Library automation = win::LoadSystemLibrary(L"oleaut32.dll");
    ShellExecuteWFn shellExecute = shell ? win::GetProc<ShellExecuteWFn>(shell.get(), "ShellExecuteW") : nullptr;
    FindExecutableWFn findExecutable = shell ? win::GetProc<FindExecutableWFn>(shell.get(), "FindExecutableW") : nullptr;
    CoInitializeExFn coInitializeEx = com ? win::GetProc<CoInitializeExFn>(com.get(), "CoInitializeEx") : nullptr;
    CoUninitializeFn coUninitialize = com ? win::GetProc<CoUninitializeFn>(com.get(), "CoUninitialize") : nullptr;
    CoCreateInstanceFn coCreateInstance = com ? win::GetProc<CoCreateInstanceFn>(com.get(), "CoCreateInstance") : nullptr;
    SysAllocStringFn sysAllocString =
        automation ? win::GetProc<SysAllocStringFn>(automation.get(), "SysAllocString") : nullptr;
    SysFreeStringFn sysFreeString = automation ? win::GetProc<SysFreeStringFn>(automation.get(), "SysFreeString") : nullptr;
};

const TShellCalls& ShellCalls() {
    static const TShellCalls calls;
    return calls;
}

// COM on the calling thread for one call; a thread that has it already keeps its own.
class TComScope {
public:
    explicit TComScope(const TShellCalls& calls)
        : m_calls(calls),
          m_started(calls.coInitializeEx && calls.coUninitialize &&
                    SUCCEEDED(calls.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~TComScope() {
        if (m_started) m_calls.coUninitialize();
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    const TShellCalls& m_calls;
    const bool m_started;
};

// An interface pointer released at the end of its scope.
template <typename T>
class TComRef {
public:
    TComRef() = default;
    ~TComRef() {
        if (m_p) m_p->Release();
    }
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    T** Put() { return &m_p; }
    void** PutVoid() { return reinterpret_cast<void**>(&m_p); }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }

private:
    T* m_p = nullptr;
};

class TBstr {
public:
    TBstr(const TShellCalls& calls, const wchar_t* text) : m_calls(calls), m_b(calls.sysAllocString(text)) {}
    ~TBstr() { m_calls.sysFreeString(m_b); }
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;
    BSTR get() const { return m_b; }

private:
    const TShellCalls& m_calls;
    BSTR m_b;
};

// Hands the target to the desktop shell's own process: the desktop window of
// the shell windows, its top-level browser, the active view's background
// object, and that object's shell application, whose ShellExecute runs in
// the shell's process with the signed-in user's rights.
HRESULT OpenThroughDesktopShell(const TShellCalls& calls, const std::wstring& target, const wchar_t* verb) {
    if (!calls.coCreateInstance || !calls.sysAllocString || !calls.sysFreeString) return E_NOINTERFACE;
    TComRef<IShellWindows> windows;
    HRESULT hr = calls.coCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.PutVoid());
    if (FAILED(hr)) return hr;
    VARIANT desktopPlace{}, noRoot{};
    desktopPlace.vt = VT_I4;
    desktopPlace.lVal = CSIDL_DESKTOP;
    long window = 0;
    TComRef<IDispatch> desktop;
    hr = windows->FindWindowSW(&desktopPlace, &noRoot, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, desktop.Put());
    if (hr != S_OK || !desktop.get()) return FAILED(hr) ? hr : E_FAIL;
    TComRef<IServiceProvider> services;
    if (FAILED(hr = desktop->QueryInterface(IID_IServiceProvider, services.PutVoid()))) return hr;
    TComRef<IShellBrowser> browser;
    if (FAILED(hr = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.PutVoid()))) return hr;
    TComRef<IShellView> view;
    if (FAILED(hr = browser->QueryActiveShellView(view.Put())) || !view.get()) return FAILED(hr) ? hr : E_FAIL;
    TComRef<IDispatch> background;
    if (FAILED(hr = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.PutVoid()))) return hr;
    TComRef<IShellFolderViewDual> folderView;
    if (FAILED(hr = background->QueryInterface(IID_IShellFolderViewDual, folderView.PutVoid()))) return hr;
    TComRef<IDispatch> application;
    if (FAILED(hr = folderView->get_Application(application.Put())) || !application.get()) return FAILED(hr) ? hr : E_FAIL;
    TComRef<IShellDispatch2> shell;
    if (FAILED(hr = application->QueryInterface(IID_IShellDispatch2, shell.PutVoid()))) return hr;

    const TBstr file(calls, target.c_str()), operation(calls, verb);
    VARIANT noArguments{}, noFolder{}, operationArg{}, show{};
    operationArg.vt = VT_BSTR;
    operationArg.bstrVal = operation.get();
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    return shell->ShellExecute(file.get(), noArguments, noFolder, operationArg, show);
}

}  // namespace

std::wstring ShellTarget(const std::wstring& target) {
    const size_t colon = target.find(L"://");
    return colon != std::wstring::npos && colon > 1 ? target : win::ExpandFileName(target);
}

INT_PTR ShellOpen(HWND owner, const std::wstring& target, const wchar_t* verb) {
    const TShellCalls& calls = ShellCalls();
    if (!calls.shellExecute) return 0;
    const TComScope com(calls);
    // A file by its full path: nothing is looked for in the working folder or on PATH.
    const std::wstring what = ShellTarget(target);
    if (!IsElevated()) return reinterpret_cast<INT_PTR>(calls.shellExecute(owner, verb, what.c_str(), L"", nullptr, SW_SHOWNORMAL));

    // With administrator rights this process never runs what the user's file
    // types name. Whether one names anything at all is only read here.
    if (win::FileExists(what) && calls.findExecutable) {
        wchar_t program[MAX_PATH] = {};
        if (reinterpret_cast<INT_PTR>(calls.findExecutable(what.c_str(), nullptr, program)) == SE_ERR_NOASSOC)
            return SE_ERR_NOASSOC;
    }
    const HRESULT hr = OpenThroughDesktopShell(calls, what, verb);
    if (SUCCEEDED(hr)) {
        steplog::Write(L"Opened by the desktop shell as the signed-in user: " + what);
        return 33;
    }
    wchar_t code[16];
    ::wsprintfW(code, L"0x%08lX", static_cast<unsigned long>(hr));
    steplog::Write(L"Not opened: " + what + L". No desktop shell of the signed-in user answered (" + code +
                   L"), and the installer opens nothing with administrator rights.");
    return kShellNotOpenedElevated;
}
