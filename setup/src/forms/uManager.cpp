// The printer and port manager window: made when first needed, shown
// modally by the main window or as the main window itself.
#include "uManager.h"

#include <commctrl.h>

#include "AppState.h"
#include "ControlIds.h"

using core::TControlKind;

// Builds a list of three titled columns and a close button. FormCreate loads the captions, then
// cuts one language string at its bars into the column titles, pairing each with a fixed width.
// OnCommand turns a click on the button into Close.
ui::TFormDesign TFormManager::Design() const {
    return {ui::TFormKind::Dialog, L"Printer Manager", 556, 394, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU};
}

void TFormManager::CreateControls() {
    AddControl({L"lvSystemPrinters", TControlKind::Other, WC_LISTVIEWW, L"",
                WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 10, 10, 536, 330,
                IDC_MGR_LV_SYSTEM_PRINTERS, WS_EX_CLIENTEDGE});
    AddControl({L"btnClose", TControlKind::Button, L"BUTTON", L"Close", WS_VISIBLE | WS_TABSTOP, 456, 354, 90, 26,
                IDC_MGR_BTN_CLOSE});
    AddComponent(L"pmPrinterOperate", TControlKind::NonVisual);
}

void TFormManager::FormCreate() {
    g_LangOptions.LoadControlsCaption(*this, L"Controls.Manager");
    // Column titles: "name|port|status" from the language file, else the designed ones.
    std::wstring titles = g_LangOptions.GetOptionString(L"Controls.Manager", L"lvSystemPrintersTitles", core::kNoKeyMarker);
    if (titles == core::kNoKeyMarker) titles = L"名称|端口|状态";
    HWND lv = Control(L"lvSystemPrinters");
    ListView_SetExtendedListViewStyle(lv, LVS_EX_FULLROWSELECT);
    // In designed pixels, in column order: together 510 of the list's 536.
    const int widths[] = {280, 130, 100};
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // Takes the text up to the next bar, or the rest when none is left. "Name|Port" gives
        // "Name" (start becomes 5), then "Port" (start becomes 9, the size), then an empty third
        // title, since substr accepts a start equal to the size. A fourth part would be ignored.
        const size_t bar = titles.find(L'|', start);
        std::wstring title = titles.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
        start = bar == std::wstring::npos ? titles.size() : bar + 1;
        LVCOLUMNW col = {LVCF_WIDTH | LVCF_TEXT};
        col.cx = Scale(widths[i]);
        col.pszText = title.data();
        ListView_InsertColumn(lv, i, &col);
    }
}

void TFormManager::btnCloseClick() { Close(); }

void TFormManager::OnCommand(int id, int code, HWND) {
    if (id == IDC_MGR_BTN_CLOSE && code == BN_CLICKED) btnCloseClick();
}
