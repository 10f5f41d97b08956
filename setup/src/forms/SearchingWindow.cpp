// The searching window.
#include "forms/SearchingWindow.h"

#include <commctrl.h>

#include "forms/ControlIds.h"
#include "state/AppState.h"

using core::TControlKind;

// Shows a search caption, a progress bar, a red notice and two buttons, and closes on Cancel.
// CreateControls makes the controls with built-in texts, sets their fonts and then loads the
// captions of the user's language. OnMessage colours the notice at each painting, and OnCommand
// turns the closing keys and the Cancel button into Close.
ui::TFormDesign TFormSearching::Design() const {
    return {ui::TFormKind::Dialog, L"FormSearching", 369, 229, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU};
}

void TFormSearching::CreateControls() {
    const ui::TControlSpec controls[] = {
        {L"lblSearch", TControlKind::Label, L"STATIC", L"正在搜索联机信息 ...", WS_VISIBLE | SS_CENTER | SS_NOPREFIX,
         11, 12, 347, 22, IDC_SEARCH_LBL_SEARCH},
        {L"pbSteps", TControlKind::Other, PROGRESS_CLASSW, L"", WS_VISIBLE, 11, 42, 347, 49, IDC_SEARCH_PB_STEPS},
        {L"lblNotFound", TControlKind::Label, L"STATIC",
         L"没有找到联机信息，请重新打开打印机。\r\n如果你不需要使用USB接口进行打印，\r\n请直接单击“继续安装”按钮即可。",
         WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 11, 102, 347, 66, IDC_SEARCH_LBL_NOT_FOUND},
        {L"btnReSearch", TControlKind::Button, L"BUTTON", L"&ReSearch", WS_VISIBLE | WS_TABSTOP, 152, 184, 100, 30,
         IDC_SEARCH_BTN_RESEARCH},
        {L"btnCancelSearch", TControlKind::Button, L"BUTTON", L"&Cancel", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
         258, 184, 100, 30, IDC_SEARCH_BTN_CANCEL},
    };
    // The controls have to exist before the steps below, which find them by name. The line break
    // escapes of the notice are converted last, because loading the captions can replace its text.
    for (const auto& c : controls) AddControl(c);
    AddComponent(L"tmrSteps", TControlKind::NonVisual);
    AddComponent(L"tmrClickOK", TControlKind::NonVisual);
    ::SendMessageW(Control(L"lblSearch"), WM_SETFONT, reinterpret_cast<WPARAM>(Font(16, FW_BOLD)), FALSE);
    for (const wchar_t* name : {L"lblNotFound", L"btnReSearch", L"btnCancelSearch"})
        ::SendMessageW(Control(name), WM_SETFONT, reinterpret_cast<WPARAM>(Font(13)), FALSE);
    // The user's language; the notice keeps its line breaks.
    g_LangOptions.LoadControlsCaption(*this, L"Controls.Searching");
    ::SetWindowTextW(Control(L"lblNotFound"), core::ApplyCrLfEscape(Text(Control(L"lblNotFound"))).c_str());
}

LRESULT TFormSearching::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // For this message wp is the device context and lp the label about to be painted, so the other
    // labels keep the colours of the base.
    if (msg == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lp) == Control(L"lblNotFound")) {
        // The base's brush is kept for the background; only the text colour is changed, after the
        // base has had its turn.
        const LRESULT brush = TForm::OnMessage(msg, wp, lp);
        ::SetTextColor(reinterpret_cast<HDC>(wp), RGB(0xFF, 0, 0));
        return brush;
    }
    return TForm::OnMessage(msg, wp, lp);
}

// Esc arrives as IDCANCEL, which is not the id of the Cancel button here, so both ids are tested.
// BN_CLICKED is 0, the code that such a key command carries too.
void TFormSearching::OnCommand(int id, int code, HWND) {
    // The search button has no action; Cancel (also Esc, and Enter: it is the
    // default button) closes the window and the install goes on.
    if (code == BN_CLICKED && (id == IDC_SEARCH_BTN_CANCEL || id == IDCANCEL || id == IDOK)) Close();
}
