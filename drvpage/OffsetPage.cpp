// The print-offset page: the dialog procedure and its controls.
#include "OffsetPage.h"

#include <string>

#include "DebugOutput.h"
#include "PropertySheets.h"
#include "SettingsStore.h"
#include "core/OffsetText.h"
#include "resource.h"

namespace drvpage {
namespace {

// Turns the messages of the offset page into changes of the calling thread's OffsetState and of
// its printer data. Loading, stepping and switching the unit change the state first and then call
// ShowOffset; the edit's EN_CHANGE brings the new text back through HandleCommand into
// CheckOffsetText before ShowOffset returns. That nested check saves when the parsed text differs
// from the state, so the state has to be set before the text is shown. Index 0 is horizontal and 1
// vertical in kEditIds, OffsetState::offset and kOffsetValueNames alike.
constexpr int kEditIds[2] = {IDC_EDIT_MOVE_X, IDC_EDIT_MOVE_Y};

// Copies char by char without a code page, which is right for ASCII such as "-1.25" and for
// nothing beyond it.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Shows one offset in its edit in the current unit. The edit answers with
// EN_CHANGE at once, so the shown text is checked again before this returns.
void ShowOffset(HWND hDlg, int index) {
    const OffsetState* state = GetThreadOffsetState();
    if (!state) return;
    const std::wstring text = Widen(core::FormatOffsetText(state->offset[index], state->unitInches != 0));
    SetDlgItemTextW(hDlg, kEditIds[index], text.c_str());
}

// A rejected entry: one up-step from just below zero shows and saves 0.
void ResetOffset(HWND hDlg, int index) {
    OffsetState* state = GetThreadOffsetState();
    if (!state) return;
    state->offset[index] = core::ResetOffsetValue(state->unitInches != 0);
    StepOffset(hDlg, kEditIds[index], true);
}

void HandleCommand(HWND hDlg, WPARAM wParam) {
    const int id = LOWORD(wParam);
    switch (HIWORD(wParam)) {
    case BN_CLICKED:
        // Menu commands also carry 0, the value of BN_CLICKED, in the high word, so the control id
        // has to match as well.
        if (id == IDC_RADIO_CM) SetOffsetUnit(hDlg, false);
        if (id == IDC_RADIO_INCH) SetOffsetUnit(hDlg, true);
        break;
    case EN_CHANGE:
        if (id == IDC_EDIT_MOVE_X) CheckOffsetText(hDlg, 0);
        if (id == IDC_EDIT_MOVE_Y) CheckOffsetText(hDlg, 1);
        break;
    default:
        break;
    }
}

void HandleVScroll(HWND hDlg, WPARAM wParam, LPARAM lParam) {
    const HWND source = reinterpret_cast<HWND>(lParam);
    // Scroll bar controls pass their window handle in lParam; a window's own scroll bar passes
    // null.
    if (!source) return;
    int edit = 0;
    switch (GetDlgCtrlID(source)) {
    case IDC_SPIN_MOVE_X: edit = IDC_EDIT_MOVE_X; break;
    case IDC_SPIN_MOVE_Y: edit = IDC_EDIT_MOVE_Y; break;
    default: return;
    }
    // One arrow click is one step; thumb moves and SB_ENDSCROLL fall through to default and change
    // nothing.
    switch (LOWORD(wParam)) {
    case SB_LINEUP: StepOffset(hDlg, edit, true); break;
    case SB_LINEDOWN: StepOffset(hDlg, edit, false); break;
    default: break;
    }
}

}  // namespace

INT_PTR CALLBACK OemPageDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    try {
        wchar_t name[kPathChars];
        if (!ThreadPrinter(name)) {
            // Not a thread the driver UI announced: there is no printer to work on.
            RIP_CHECK();
            return FALSE;
        }
        // Looked up again for each message, so with a UIVersion other than 10 the controls exist
        // but nothing loads, steps or saves.
        if (GetUIVersion() != kUiVersionOn) return FALSE;
        switch (message) {
        case WM_INITDIALOG: MyLoadFDItemValues(hDlg); break;
        case WM_COMMAND: HandleCommand(hDlg, wParam); break;
        case WM_VSCROLL: HandleVScroll(hDlg, wParam, lParam); break;
        default: break;
        }
    } catch (...) {
    }
    // For WM_INITDIALOG, FALSE also tells Windows not to set the default focus.
    return FALSE;
}

void MyLoadFDItemValues(HWND hDlg) {
    if (!GetDlgItem(hDlg, IDC_EDIT_MOVE_X)) {
        WARNING(L"MyLoadFDItemValues找不到平移控件，不需加載相關資源，函數返回！\r\n");
        return;
    }
    wchar_t name[kPathChars];
    OffsetState* state = GetThreadOffsetState();
    if (!ThreadPrinter(name) || !state) return;
    int32_t values[2];
    {
        win::PrinterHandle printer = OpenPrinterForData(name);
        if (!printer) {
            ERR(L"OpenPrinter Fail %d! can not load values !\r\n", static_cast<int>(GetLastError()));
            return;
        }
        values[0] = ReadOffsetValue(printer.get(), kOffsetValueNames[0]);
        values[1] = ReadOffsetValue(printer.get(), kOffsetValueNames[1]);
    }
    *state = OffsetState{{values[0], values[1]}, 0};
    // BM_SETCHECK sends no BN_CLICKED, so SetOffsetUnit does not run here; the state's unit was
    // set to 0 directly to match these buttons.
    SendDlgItemMessageW(hDlg, IDC_RADIO_CM, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageW(hDlg, IDC_RADIO_INCH, BM_SETCHECK, BST_UNCHECKED, 0);
    WARNING(L"準備加載偏移量到界面顯示：%d, %d\r\n", values[0], values[1]);
    ShowOffset(hDlg, 0);
    ShowOffset(hDlg, 1);
}

void SetOffsetUnit(HWND hDlg, bool inches) {
    OffsetState* state = GetThreadOffsetState();
    if (!state) return;
    const int32_t flag = inches ? 1 : 0;
    if (state->unitInches == flag) return;
    // Must change before ShowOffset, because the nested check parses the new text in this unit.
    // The offsets themselves are not converted: 254 tenths of a millimetre are 2.54 cm or 1.00
    // inch. If the shown text parses back to another value, the nested check stores and saves that
    // one.
    state->unitInches = flag;
    ShowOffset(hDlg, 0);
    ShowOffset(hDlg, 1);
    const wchar_t* range = inches ? L"[ -1.00 ... 1.00 ]" : L"[ -2.54 ... 2.54 ]";
    SetDlgItemTextW(hDlg, IDC_RANGE_X, range);
    SetDlgItemTextW(hDlg, IDC_RANGE_Y, range);
}

void StepOffset(HWND hDlg, int editId, bool up) {
    // An id other than the horizontal edit's counts as vertical.
    const int index = editId == IDC_EDIT_MOVE_X ? 0 : 1;
    OffsetState* state = GetThreadOffsetState();
    if (!state) return;
    state->offset[index] = core::StepOffsetValue(state->offset[index], state->unitInches != 0, up);
    ShowOffset(hDlg, index);
    // Reads the state after ShowOffset, so it writes whatever the nested check left there.
    SaveOffset(index);
}

void CheckOffsetText(HWND hDlg, int index) {
    wchar_t text[32] = {};
    GetDlgItemTextW(hDlg, kEditIds[index], text, 32);
    // An emptied edit keeps the last offset, so the user can clear the field and type anew.
    if (text[0] == L'\0') return;
    // Every character that is not allowed resets the offset once more.
    const int invalid = core::CountInvalidOffsetChars(text);
    for (int i = 0; i < invalid; ++i) ResetOffset(hDlg, index);
    // The local text is stale once a reset has replaced the edit's content, so it must not be
    // parsed.
    if (invalid > 0) return;

    OffsetState* state = GetThreadOffsetState();
    if (!state) return;
    const core::OffsetInput input = core::ParseOffsetInput(text, state->unitInches != 0);
    WARNING(L"有效输入 %ls = %d\r\n", text, input.value);
    // Text that ShowOffset wrote normally parses to the stored value and ends here, which avoids a
    // second save and stops the EN_CHANGE round trip.
    if (input.value != state->offset[index]) {
        state->offset[index] = input.value;
        SaveOffset(index);
    }
    // Comes after the store above so that the reset value is the one that remains in the state and
    // in the printer data.
    if (input.outOfRange) ResetOffset(hDlg, index);
}

}  // namespace drvpage
