// The add-network-port dialog: creates a raw Standard TCP/IP port on TCP
// port 9100 and tells the user how that went; it stays open for more.
#include "forms/AddNetPortDialog.h"

#include "forms/ControlIds.h"
#include "state/AppState.h"
#include "system/NameList.h"
#include "system/PortMonitor.h"

using core::TControlKind;

ui::TFormDesign TFormAddNetPort::Design() const {
    return {ui::TFormKind::Dialog, L"FormAddNetPort", 257, 113, WS_POPUP | WS_CAPTION | WS_SYSMENU,
            WS_EX_DLGMODALFRAME};
}

void TFormAddNetPort::CreateControls() {
    // The labels are wide enough for their Chinese captions with an access key at 200 %.
    const ui::TControlSpec controls[] = {
        {L"lblPortName", TControlKind::Label, L"STATIC", L"Port Name： ", WS_VISIBLE | SS_LEFTNOWORDWRAP, 8, 15, 114, 16,
         IDC_ANP_LBL_PORT_NAME},
        {L"medtPortName", TControlKind::Edit, L"EDIT", L"10.0.0.1", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 124, 11,
         125, 22, IDC_ANP_MEDT_PORT_NAME, WS_EX_CLIENTEDGE},
        {L"lblIP", TControlKind::Label, L"STATIC", L"Printer name or IP address: ", WS_VISIBLE | SS_LEFTNOWORDWRAP, 8, 47,
         114, 16, IDC_ANP_LBL_IP},
        {L"medtIP", TControlKind::Edit, L"EDIT", L"10.0.0.1", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 124, 43, 125, 22,
         IDC_ANP_MEDT_IP, WS_EX_CLIENTEDGE},
        {L"btnAdd", TControlKind::Button, L"BUTTON", L"&Add", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_DEFPUSHBUTTON, 93,
         79, 76, 26, IDC_ANP_BTN_ADD},
        {L"btnClose", TControlKind::Button, L"BUTTON", L"Close", WS_VISIBLE | WS_TABSTOP, 173, 79, 76, 26,
         IDC_ANP_BTN_CLOSE},
    };
    for (const auto& c : controls) AddControl(c);
}

void TFormAddNetPort::FormShow() {
    if (ui::TForm* main = ui::Application().MainForm(); main && main != this) CenterOver(main->Handle());
    g_LangOptions.LoadControlsCaption(*this, L"Controls.AddPort");
    medtPortNameChange();
}

// Only ever enables: once a new name was typed, the button stays enabled.
void TFormAddNetPort::medtPortNameChange() {
    if (IndexOfName(m_systemPorts, Text(Control(L"medtPortName"))) < 0) ::EnableWindow(Control(L"btnAdd"), TRUE);
}

void TFormAddNetPort::btnAddClick() {
    const bool added = AddTcpIpPort(Text(Control(L"medtPortName")), Text(Control(L"medtIP")));
    if (added)
        ::MessageBoxW(Handle(), g_strInstaller.AddPortSucced.c_str(), g_strInstaller.NoticeTitle.c_str(), MB_OK | MB_ICONINFORMATION);
    else
        ::MessageBoxW(Handle(), g_strInstaller.AddPortFail.c_str(), g_strInstaller.ErrorTitle.c_str(), MB_OK | MB_ICONERROR);
}

void TFormAddNetPort::btnCloseClick() { Close(); }

void TFormAddNetPort::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDC_ANP_MEDT_PORT_NAME:
        if (code == EN_CHANGE) medtPortNameChange();
        break;
    case IDC_ANP_BTN_ADD:
        if (code == BN_CLICKED) btnAddClick();
        break;
    case IDOK:  // Enter: Add is the default button, once it can be pressed
        if (::IsWindowEnabled(Control(L"btnAdd"))) btnAddClick();
        break;
    case IDC_ANP_BTN_CLOSE:
    case IDCANCEL:  // Esc
        if (code == BN_CLICKED) btnCloseClick();
        break;
    default:
        break;
    }
}
