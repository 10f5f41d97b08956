// The floor of the installer's start-up: what any program must do before
// it may show the installer's first window, and nothing else. It carries
// the installer's manifest (the common controls of version 6), starts the
// common controls as the installer does, asks the spooler once on a thread
// of its own while the window is made (the installer shows no window
// before the spooler has answered), and shows the window once the answer
// is in. The start-up benchmark times it beside the minimal window program
// and the installer, so what the platform costs and what the installer
// adds are told apart.
//
//   startup_floor            a window like the minimal window program's
//   startup_floor /skinned   a layered popup of the skinned window's size,
//                            keyed by a colour, with its eight owner-drawn
//                            buttons
#include <windows.h>
#include <winspool.h>
#include <commctrl.h>

#include <cwchar>

namespace {

using EnumPrintersFn = BOOL(WINAPI*)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);

// The spooler's first answer, as the installer asks it: its library loaded
// by full path from the system directory by this thread, then a level-4
// list sized. The library stays loaded, as in the installer.
DWORD WINAPI AskSpooler(void*) {
    wchar_t path[MAX_PATH + 16];
    const UINT n = ::GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return 1;
    std::wcscpy(path + n, L"\\winspool.drv");
    HMODULE spooler = ::LoadLibraryW(path);
    const auto enumPrinters =
        spooler ? reinterpret_cast<EnumPrintersFn>(reinterpret_cast<void (*)()>(::GetProcAddress(spooler, "EnumPrintersW")))
                : nullptr;
    DWORD needed = 0, returned = 0;
    if (enumPrinters) enumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
    return 0;
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&icc);
    HANDLE spooler = ::CreateThread(nullptr, 0, AskSpooler, nullptr, 0, nullptr);

    const bool skinned = commandLine && std::wcsstr(commandLine, L"/skinned");
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"StartupFloor";
    ::RegisterClassW(&wc);
    HWND h = nullptr;
    if (skinned) {
        h = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, L"StartupFloor", L"Floor",
                              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              800, 600, nullptr, nullptr, instance, nullptr);
        ::SetLayeredWindowAttributes(h, RGB(255, 0, 255), 0, LWA_COLORKEY);
        for (int i = 0; i < 8; ++i)
            ::CreateWindowExW(0, L"BUTTON", L"Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_NOTIFY,
                              545, 20 + 50 * i, 140, 36, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)),
                              instance, nullptr);
    } else {
        h = ::CreateWindowW(L"StartupFloor", L"Floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 600, 469,
                            nullptr, nullptr, instance, nullptr);
    }
    if (spooler) {
        ::WaitForSingleObject(spooler, INFINITE);
        ::CloseHandle(spooler);
    }
    ::ShowWindow(h, show);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
