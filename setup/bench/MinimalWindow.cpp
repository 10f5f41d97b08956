// The yardstick of the start-up benchmark: a program that only shows a window.
#include <windows.h>

// A bare window and message loop that live until the window is destroyed: wWinMain hands messages
// to Proc, whose quit message on WM_DESTROY ends the loop, and the process exits with code 0.
static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.lpszClassName = L"MinimalWindow";
    RegisterClassW(&wc);
    HWND h = CreateWindowW(L"MinimalWindow", L"Minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 600, 469,
                           nullptr, nullptr, instance, nullptr);
    ShowWindow(h, show);
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 on an error, so comparing with > 0 ends the loop on
    // both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
