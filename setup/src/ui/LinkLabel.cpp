// Link labels: keys, focus and the accessible object of a link.
#include "ui/LinkLabel.h"

#include <commctrl.h>
#include <oleacc.h>

#include "ui/Accessible.h"

namespace ui {
namespace {

// A window subclass gives a static control its link behaviour: the procedure acts on the messages
// it needs and hands the others down the subclass chain. Focus changes only invalidate the label;
// the paint that follows draws the rectangle over the control's own output.
void DrawFocus(HWND label) {
    if (::GetFocus() != label || (::SendMessageW(label, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) return;
    HDC dc = ::GetDC(label);
    RECT r;
    ::GetClientRect(label, &r);
    ::DrawFocusRect(dc, &r);
    ::ReleaseDC(label, dc);
}

LRESULT CALLBACK LinkLabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) noexcept {
    switch (msg) {
    case WM_GETDLGCODE: {
        // Enter comes to the label instead of pressing the window's default button.
        const auto* key = reinterpret_cast<const MSG*>(lp);
        const LRESULT code = ::DefSubclassProc(hwnd, msg, wp, lp);
        // The message pointer is null when the query concerns no particular key; the default code
        // then goes back unchanged.
        return key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN ? code | DLGC_WANTMESSAGE : code;
    }
    case WM_KEYDOWN:
        // Bit 30 is set when the key was already down, so holding Enter sends one click.
        if ((wp == VK_RETURN || wp == VK_SPACE) && !(lp & (1 << 30))) {  // not the key's repeat
            ::SendMessageW(::GetParent(hwnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), STN_CLICKED),
                           reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    // The background must be erased: DrawFocusRect inverts pixels, so drawing over an old
    // rectangle would remove it.
    case WM_UPDATEUISTATE: ::InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_PAINT: {
        const LRESULT result = ::DefSubclassProc(hwnd, msg, wp, lp);
        DrawFocus(hwnd);
        return result;
    }
    case WM_NCDESTROY: ::RemoveWindowSubclass(hwnd, &LinkLabelProc, 1); break;
    default: break;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

void MakeLinkLabel(HWND label) {
    ::SetWindowSubclass(label, &LinkLabelProc, 1, 0);
    OverrideAccessible(label, {ROLE_SYSTEM_LINK, STATE_SYSTEM_LINKED | STATE_SYSTEM_FOCUSABLE, {}});
}

}  // namespace ui
