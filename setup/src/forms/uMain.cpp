// The classic main window: lists the install entries of Setup.Ini and shows
// the selected entry's description.
#include "uMain.h"

#include <commctrl.h>

#include "AppState.h"
#include "ControlIds.h"
#include "uManager.h"

using core::TControlKind;

// FormCreate fills the list with one row per entry of g_InstallInfos, in the same order, so a row
// number serves as the entry's index everywhere else. A selection change arrives through OnNotify,
// and lvPrintersSelectItem then reads that entry again and rewrites the text box. Button clicks
// arrive through OnCommand, which closes the window or shows the manager.
ui::TFormDesign TFormMain::Design() const {
    return {ui::TFormKind::Dialog, L"Setup", 600, 469, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX};
}

void TFormMain::CreateControls() {
    // btnPrinterManager is the one control without WS_VISIBLE: it stays hidden unless FormCreate
    // shows it.
    const ui::TControlSpec controls[] = {
        {L"grpPrinters", TControlKind::GroupBox, L"BUTTON", L"Select printer :", WS_VISIBLE | BS_GROUPBOX, 10, 10, 580, 300, IDC_MAIN_GRP_PRINTERS},
        {L"lvPrinters", TControlKind::Other, WC_LISTVIEWW, L"",
         WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, 20, 30, 560, 270,
         IDC_MAIN_LV_PRINTERS, WS_EX_CLIENTEDGE},
        {L"edtInfos", TControlKind::Edit, L"EDIT", L"Hints :",
         WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, 10, 320, 580, 80, IDC_MAIN_EDT_INFOS, WS_EX_CLIENTEDGE},
        {L"lblReadGuide", TControlKind::Label, L"STATIC", L"Installtion Guide", WS_VISIBLE, 10, 410, 130, 16, IDC_MAIN_LBL_READ_GUIDE},
        {L"lblReadQuickGuide", TControlKind::Label, L"STATIC", L"Quick Guide", WS_VISIBLE, 150, 410, 130, 16, IDC_MAIN_LBL_READ_QUICK_GUIDE},
        {L"lblReadManual", TControlKind::Label, L"STATIC", L"User's manual", WS_VISIBLE, 290, 410, 130, 16, IDC_MAIN_LBL_READ_MANUAL},
        {L"btnPrinterManager", TControlKind::Button, L"BUTTON", L"Printer Port &Setting", WS_TABSTOP, 10, 435, 170, 26, IDC_MAIN_BTN_PRINTER_MANAGER},
        {L"btnStart", TControlKind::Button, L"BUTTON", L"Install", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_DEFPUSHBUTTON, 400, 435, 90, 26, IDC_MAIN_BTN_START},
        {L"btnExit", TControlKind::Button, L"BUTTON", L"Exit", WS_VISIBLE | WS_TABSTOP, 500, 435, 90, 26, IDC_MAIN_BTN_EXIT},
    };
    for (const auto& c : controls) AddControl(c);
}

void TFormMain::FormCreate() {
    g_LangOptions.LoadControlsCaption(*this, L"Controls.Installer");

    HWND lv = Control(L"lvPrinters");
    ListView_SetExtendedListViewStyle(lv, LVS_EX_FULLROWSELECT);
    // The report view shows no rows without a column, even though its header is hidden. 530 of the
    // list's 560 designed pixels leave room for the border and a vertical scroll bar.
    LVCOLUMNW col = {LVCF_WIDTH};
    col.cx = Scale(530);
    ListView_InsertColumn(lv, 0, &col);
    for (int i = 0; i < g_InstallInfos.Count(); ++i) {
        TRInstallInfo info;
        g_InstallInfos.GetInstallInfo(i, info);
        LVITEMW item = {LVIF_TEXT};
        // Row and entry index must stay equal, because lvPrintersSelectItem passes the row
        // straight to GetInstallInfo; sorting the list would show the wrong description.
        item.iItem = i;
        // Points into the local info, which is enough because the list view copies the text during
        // the insert.
        item.pszText = info.PrinterName.data();
        ListView_InsertItem(lv, &item);
    }
    // Entry 0 alone decides whether the manager button shows; the PrinterManager of later entries
    // is not looked at.
    TRInstallInfo first;
    g_InstallInfos.GetInstallInfo(0, first);
    if (first.PrinterManager) ::ShowWindow(Control(L"btnPrinterManager"), SW_SHOW);
    ::SetWindowTextW(Control(L"edtInfos"), (Hint(L"edtInfos") + L"\r\n" + g_strInstaller.ClickInstallToStart).c_str());
}

void TFormMain::lvPrintersSelectItem() {
    // The search starts before the first row (-1) and the list is single-select, so the first hit
    // is the selection. With nothing selected it gives -1 and the text box keeps its text.
    const int i = ListView_GetNextItem(Control(L"lvPrinters"), -1, LVNI_SELECTED);
    if (i < 0) return;
    TRInstallInfo info;
    g_InstallInfos.GetInstallInfo(i, info);
    ::SetWindowTextW(Control(L"edtInfos"), (Hint(L"edtInfos") + L"\r\n" + info.FunctionDescribe).c_str());
}

void TFormMain::btnExitClick() { Close(); }

void TFormMain::btnPrinterManagerClick() { m_manager.Get().ShowModal(); }

void TFormMain::OnCommand(int id, int code, HWND) {
    if (code != BN_CLICKED) return;
    if (id == IDC_MAIN_BTN_EXIT) btnExitClick();
    else if (id == IDC_MAIN_BTN_PRINTER_MANAGER) btnPrinterManagerClick();
}

void TFormMain::OnNotify(NMHDR* hdr) {
    if (hdr->idFrom == IDC_MAIN_LV_PRINTERS && hdr->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(hdr);
        // Losing the selection is reported too. Moving from row 1 to row 3 sends a change for row
        // 1 without LVIS_SELECTED in its new state and one for row 3 with it; only the second
        // refreshes the text.
        if (change->uNewState & LVIS_SELECTED) lvPrintersSelectItem();
    }
}
