// The add-port dialog: "Standard TCP/IP Port" enables the address and port
// name, "Local File Port" the file name; the port name follows the address.
// Its add button does nothing, and no window opens it.
#include "forms/AddPortDialog.h"

#include <commdlg.h>

#include "forms/ControlIds.h"
#include "system/Restart.h"
#include "win/Process.h"
#include "win/Text.h"

using core::TControlKind;

namespace {

// Lets two radio buttons decide which inputs can be used, and routes each control's notification
// from OnCommand to a handler. The choice, address, port name and file path live in the controls
// themselves, not in members, so CreateControls must run before a handler looks them up by name.
// Editing the address rewrites the port name through TrimSpaces, and the browse button fills the
// file box from the system's open dialog.
std::wstring TrimSpaces(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    // Only outer spaces go: for "  a b " first is 2 and the last non-space is at 4, so 4 - 2 + 1 =
    // 3 characters stay. The check above guarantees that a last one exists.
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

ui::TFormDesign TFormAddPort::Design() const {
    return {ui::TFormKind::Dialog, L"FormAddPort", 339, 153, WS_POPUP | WS_CAPTION | WS_SYSMENU,
            WS_EX_DLGMODALFRAME};
}

void TFormAddPort::CreateControls() {
    // WS_GROUP on the TCP/IP button starts the radio group and on medtIP ends it, so order matters
    // here. The file controls start disabled to match the button checked below, because
    // BM_SETCHECK sends no BN_CLICKED and rgPortTypeClick does not run for it.
    const ui::TControlSpec controls[] = {
        {L"rgPortType", TControlKind::GroupBox, L"BUTTON", L"", WS_VISIBLE | BS_GROUPBOX, 8, 4, 150, 74, IDC_AP_RG_PORT_TYPE},
        {L"rgPortTypeTcpIp", TControlKind::Other, L"BUTTON", L"Standard TCP/IP Port",
         WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 16, 24, 136, 18, IDC_AP_RB_TCPIP},
        {L"rgPortTypeLocalFile", TControlKind::Other, L"BUTTON", L"Local File Port", WS_VISIBLE | BS_AUTORADIOBUTTON, 16,
         48, 136, 18, IDC_AP_RB_LOCAL_FILE},
        {L"lblIP", TControlKind::Label, L"STATIC", L"Computer name \r\nor IP address: ", WS_VISIBLE, 166, 8, 86, 30,
         IDC_AP_LBL_IP},
        {L"medtIP", TControlKind::Edit, L"EDIT", L"10.0.0.1", WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 254, 12,
         77, 22, IDC_AP_MEDT_IP, WS_EX_CLIENTEDGE},
        {L"lblPortName", TControlKind::Label, L"STATIC", L"Port Name： ", WS_VISIBLE, 166, 49, 86, 16, IDC_AP_LBL_PORT_NAME},
        {L"medtPortName", TControlKind::Edit, L"EDIT", L"10.0.0.1", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 254, 45, 77,
         22, IDC_AP_MEDT_PORT_NAME, WS_EX_CLIENTEDGE},
        {L"edtFileName", TControlKind::Edit, L"EDIT", L"", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | ES_AUTOHSCROLL, 8, 88,
         289, 22, IDC_AP_EDT_FILE_NAME, WS_EX_CLIENTEDGE},
        {L"btnOpenFile", TControlKind::Button, L"BUTTON", L"...", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 303, 88, 28, 22,
         IDC_AP_BTN_OPEN_FILE},
        {L"btnAdd", TControlKind::Button, L"BUTTON", L"&Add", WS_VISIBLE | WS_TABSTOP, 175, 119, 76, 26, IDC_AP_BTN_ADD},
        {L"btnClose", TControlKind::Button, L"BUTTON", L"Close", WS_VISIBLE | WS_TABSTOP, 255, 119, 76, 26, IDC_AP_BTN_CLOSE},
    };
    for (const auto& c : controls) AddControl(c);
    AddComponent(L"dlgOpenFile", TControlKind::NonVisual);
    ::SendMessageW(Control(L"rgPortTypeTcpIp"), BM_SETCHECK, BST_CHECKED, 0);
}

void TFormAddPort::rgPortTypeClick() {
    // Reading one button is enough: the automatic radio buttons exclude each other, so not TCP/IP
    // means local file.
    const bool tcpIp = ::SendMessageW(Control(L"rgPortTypeTcpIp"), BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (const wchar_t* name : {L"lblIP", L"medtIP", L"lblPortName", L"medtPortName"}) ::EnableWindow(Control(name), tcpIp);
    for (const wchar_t* name : {L"edtFileName", L"btnOpenFile"}) ::EnableWindow(Control(name), !tcpIp);
}

// Replaces a port name typed by hand at the next address edit. The EN_CHANGE this raises in
// medtPortName has no case in OnCommand, so the update cannot loop.
void TFormAddPort::medtIPChange() {
    ::SetWindowTextW(Control(L"medtPortName"), TrimSpaces(Text(Control(L"medtIP"))).c_str());
}

void TFormAddPort::btnOpenFileClick() {
    // The common dialogs are bound when first needed, not loaded at start.
    using TGetOpenFileName = BOOL(WINAPI*)(OPENFILENAMEW*);
    // Static, so the library stays loaded and the function pointer usable across calls.
    static win::Library dialogs = win::LoadSystemLibrary(L"comdlg32.dll");
    const auto open = dialogs ? win::GetProc<TGetOpenFileName>(dialogs.get(), "GetOpenFileNameW") : nullptr;
    if (!open) {
        // Taken before the message is built, since later calls may overwrite the thread's error
        // code.
        const DWORD e = ::GetLastError();
        throw core::EOSError(e, L"comdlg32.dll -> GetOpenFileNameW: " + win::systemErrorText(e));
    }
    // Zeroed because the dialog reads this buffer as the initial file name.
    wchar_t file[MAX_PATH * 4] = {};
    OPENFILENAMEW ofn = {sizeof(ofn)};
    ofn.hwndOwner = Handle();
    ofn.lpstrFilter = L"*.PRN\0*.PRN\0";
    ofn.lpstrFile = file;
    // Counted in characters, not bytes: 260 * 4 = 1040.
    ofn.nMaxFile = MAX_PATH * 4;
    ofn.lpstrDefExt = L"PRN";
    ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
    // Cancelling returns FALSE and leaves the earlier path in the box.
    if (open(&ofn)) ::SetWindowTextW(Control(L"edtFileName"), file);
}

void TFormAddPort::btnCloseClick() { Close(); }

void TFormAddPort::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDC_AP_RB_TCPIP:
    case IDC_AP_RB_LOCAL_FILE:
        if (code == BN_CLICKED) rgPortTypeClick();
        break;
    case IDC_AP_MEDT_IP:
        if (code == EN_CHANGE) medtIPChange();
        break;
    case IDC_AP_BTN_OPEN_FILE:
        if (code == BN_CLICKED) btnOpenFileClick();
        break;
    case IDC_AP_BTN_CLOSE:
    case IDCANCEL:
        // Esc arrives as IDCANCEL with code 0, which equals BN_CLICKED.
        if (code == BN_CLICKED) btnCloseClick();
        break;
    default:
        break;  // btnAdd has no action
    }
}
