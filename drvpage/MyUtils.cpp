// The print-offset page and the plug-in's settings storage (printer data and .Dat files).
#include "MyUtils.h"

#include <winspool.h>

#include <string_view>
#include <vector>

#include "Debug.h"
#include "core/OffsetText.h"
#include "oemui.h"
#include "resource.h"
#include "win/Handle.h"
#include "win/Spooler.h"

namespace drvpage {
namespace {

// Counts characters including the terminator, for printer names as well as paths.
constexpr size_t kPathChars = 260;
// The page works at this version only, and it is also the answer when no version can be read, so a
// failed lookup leaves the page on.
constexpr int kUiVersionOn = 10;
// This table, kEditIds and OffsetState::offset share one index: 0 horizontal, 1 vertical.
// Reordering one alone would save an offset under the other's name.
constexpr const wchar_t* kValueNames[2] = {L"MoveXMMTenth", L"MoveYMMTenth"};
constexpr int kEditIds[2] = {IDC_EDIT_MOVE_X, IDC_EDIT_MOVE_Y};

// Paths live in 260-character buffers in the driver package's other parts: cut alike.
std::wstring CutPath(std::wstring path) {
    // Leaves room for the terminator: a path of 270 characters keeps 259 and so loses its
    // extension.
    if (path.size() > kPathChars - 1) path.resize(kPathChars - 1);
    return path;
}

// Loading and saving both open the printer here, so an account without full access is stopped at
// the open in either case.
win::PrinterHandle OpenPrinterForData(const wchar_t* name) {
    PRINTER_DEFAULTSW defaults = {const_cast<wchar_t*>(L"RAW"), nullptr, PRINTER_ALL_ACCESS};
    return win::OpenPrinterHandle(name, &defaults);
}

std::wstring DriverDirectory() {
    wchar_t dir[kPathChars] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof dir, &needed)) {
        dir[0] = L'\0';
    }
    dir[kPathChars - 1] = L'\0';
    return std::wstring(dir) + L"\\3\\";
}

std::optional<std::wstring> DriverName(HANDLE printer) {
    DWORD needed = 0;
    // This first call is meant to fail and only reports the size. A size below the structure
    // itself means there is nothing to read.
    GetPrinterDriverW(printer, nullptr, 1, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_1W)) return std::nullopt;
    std::vector<BYTE> info(needed);
    if (!GetPrinterDriverW(printer, nullptr, 1, info.data(), needed, &needed)) return std::nullopt;
    const auto* di = reinterpret_cast<const DRIVER_INFO_1W*>(info.data());
    if (!di->pName) return std::nullopt;
    // pName points into the info buffer, so the name is copied out before the buffer goes.
    return std::wstring(di->pName);
}

// Taking the array by reference makes a buffer of any other size a compile error.
bool ThreadPrinter(wchar_t (&name)[kPathChars]) { return GetThreadPrinterName(name, kPathChars); }

// Converts character by character, which is right for ASCII only.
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
    // The step shows the result, which brings EN_CHANGE and a nested CheckOffsetText; the chain
    // ends once the text shown passes that check.
    StepOffset(hDlg, kEditIds[index], true);
}

void HandleCommand(HWND hDlg, WPARAM wParam) {
    const int id = LOWORD(wParam);
    switch (HIWORD(wParam)) {
    case BN_CLICKED:
        if (id == IDC_RADIO_CM) SetOffsetUnit(hDlg, false);
        if (id == IDC_RADIO_INCH) SetOffsetUnit(hDlg, true);
        break;
    // Arrives for text set by the page itself as well as for typing.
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
    // A null lParam means the window's own scroll bar rather than a control.
    if (!source) return;
    int edit = 0;
    switch (GetDlgCtrlID(source)) {
    case IDC_SPIN_MOVE_X: edit = IDC_EDIT_MOVE_X; break;
    case IDC_SPIN_MOVE_Y: edit = IDC_EDIT_MOVE_Y; break;
    default: return;
    }
    switch (LOWORD(wParam)) {
    case SB_LINEUP: StepOffset(hDlg, edit, true); break;
    case SB_LINEDOWN: StepOffset(hDlg, edit, false); break;
    default: break;
    }
}

}  // namespace

// ---- offset page ----

INT_PTR CALLBACK OemPageDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // Strings and vectors below can throw, and nothing may escape through this noexcept callback
    // into the dialog manager; a caught exception just leaves the message unhandled.
    try {
        wchar_t name[kPathChars];
        if (!ThreadPrinter(name)) {
            // Not a thread the driver UI announced: there is no printer to work on.
            RIP_CHECK();
            return FALSE;
        }
        // Looked up again for each message that gets this far, through the printer's driver name
        // and its .Dat file.
        if (GetUIVersion() != kUiVersionOn) return FALSE;
        switch (message) {
        case WM_INITDIALOG: MyLoadFDItemValues(hDlg); break;
        case WM_COMMAND: HandleCommand(hDlg, wParam); break;
        case WM_VSCROLL: HandleVScroll(hDlg, wParam, lParam); break;
        default: break;
        }
    } catch (...) {
    }
    // FALSE leaves default handling to the dialog manager; for WM_INITDIALOG it also means no
    // default focus is set.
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
    // Both values are read into locals and the printer is closed before the state changes. A
    // failed open thus leaves the old state intact, and a save set off by the display below opens
    // the printer on its own.
    int32_t values[2];
    {
        win::PrinterHandle printer = OpenPrinterForData(name);
        if (!printer) {
            ERR(L"OpenPrinter Fail %d! can not load values !\r\n", static_cast<int>(GetLastError()));
            return;
        }
        values[0] = ReadOffsetValue(printer.get(), kValueNames[0]);
        values[1] = ReadOffsetValue(printer.get(), kValueNames[1]);
    }
    *state = OffsetState{{values[0], values[1]}, 0};
    // BM_SETCHECK sends no BN_CLICKED, so SetOffsetUnit does not run from here.
    SendDlgItemMessageW(hDlg, IDC_RADIO_CM, BM_SETCHECK, BST_CHECKED, 0);
    SendDlgItemMessageW(hDlg, IDC_RADIO_INCH, BM_SETCHECK, BST_UNCHECKED, 0);
    WARNING(L"準備加載偏移量到界面顯示：%d, %d\r\n", values[0], values[1]);
    // The state is already filled, so the nested check saves only if the text parses to another
    // number. A stored value that counts as out of range is reset and saved during loading.
    ShowOffset(hDlg, 0);
    ShowOffset(hDlg, 1);
}

void SetOffsetUnit(HWND hDlg, bool inches) {
    OffsetState* state = GetThreadOffsetState();
    if (!state) return;
    const int32_t flag = inches ? 1 : 0;
    if (state->unitInches == flag) return;
    // Set before the redraw because formatting and the nested check both read it; otherwise inch
    // text would be parsed as centimetres. The offset itself is not converted here, and both
    // ranges span the same distance, as 1.00 inch is 2.54 cm.
    state->unitInches = flag;
    ShowOffset(hDlg, 0);
    ShowOffset(hDlg, 1);
    const wchar_t* range = inches ? L"[ -1.00 ... 1.00 ]" : L"[ -2.54 ... 2.54 ]";
    SetDlgItemTextW(hDlg, IDC_RANGE_X, range);
    SetDlgItemTextW(hDlg, IDC_RANGE_Y, range);
}

void StepOffset(HWND hDlg, int editId, bool up) {
    // Any id other than the horizontal edit selects the vertical offset.
    const int index = editId == IDC_EDIT_MOVE_X ? 0 : 1;
    OffsetState* state = GetThreadOffsetState();
    if (!state) return;
    state->offset[index] = core::StepOffsetValue(state->offset[index], state->unitInches != 0, up);
    ShowOffset(hDlg, index);
    // Saved after the display, since the nested check may have replaced the value.
    SaveOffset(index);
}

void CheckOffsetText(HWND hDlg, int index) {
    wchar_t text[32] = {};
    GetDlgItemTextW(hDlg, kEditIds[index], text, 32);
    // An edit cleared before typing a new number is left alone: the last offset stays in force.
    if (text[0] == L'\0') return;
    // Every character that is not allowed resets the offset once more.
    const int invalid = core::CountInvalidOffsetChars(text);
    for (int i = 0; i < invalid; ++i) ResetOffset(hDlg, index);
    // The text was read before the resets, so going on would store the rejected entry over the new
    // value.
    if (invalid > 0) return;

    OffsetState* state = GetThreadOffsetState();
    if (!state) return;
    const core::OffsetInput input = core::ParseOffsetInput(text, state->unitInches != 0);
    WARNING(L"有效输入 %ls = %d\r\n", text, input.value);
    // Text set by the page comes back here too, and the comparison spares a printer write when
    // nothing changed. Typing 1.5 is checked at 1, 1. and 1.5, and each new value is saved at
    // once.
    if (input.value != state->offset[index]) {
        state->offset[index] = input.value;
        SaveOffset(index);
    }
    // Comes last so that the reset overrides the value just stored.
    if (input.outOfRange) ResetOffset(hDlg, index);
}

// ---- settings storage ----

std::optional<std::wstring> GetSettingsFilePath(const wchar_t* printerName) {
    const std::wstring dir = DriverDirectory();
    // OpenPrinter takes a null name as the print server, which has no driver name to give.
    if (!printerName) return std::nullopt;
    win::PrinterHandle printer = win::OpenPrinterHandle(printerName);
    if (!printer) return std::nullopt;
    const auto driver = DriverName(printer.get());
    if (!driver) return std::nullopt;
    return CutPath(dir + *driver + L".Dat");
}

int GetUIVersion() {
    wchar_t name[kPathChars];
    if (!ThreadPrinter(name)) return kUiVersionOn;
    const auto path = GetSettingsFilePath(name);
    if (!path) return kUiVersionOn;
    // A missing file or key gives 10, but text that is not a number gives 0, which turns the page
    // off.
    const int version = static_cast<int>(GetPrivateProfileIntW(L"UISettings", L"UIVersion", kUiVersionOn, path->c_str()));
    if (version != kUiVersionOn) {
        // TERSE is 2 and the threshold is 3, so this message is not written unless the threshold
        // is lowered.
        TERSE(L"UIDLL:  -> 注意，<GetUIVersion> iVersion = %d, Setting file = %ls\r\n", version, path->c_str());
    }
    return version;
}

std::optional<std::wstring> MyGetDatValue(HANDLE hPrinter, const wchar_t* section, const wchar_t* key) {
    const std::wstring dir = DriverDirectory();
    const std::wstring driver = DriverName(hPrinter).value_or(L"");
    const size_t blank = driver.find(L' ');
    // The model is what follows the first blank: "Foo Bar 200" gives "Bar 200_Settings.Dat". A
    // name without a blank is used whole.
    const std::wstring model = blank == std::wstring::npos ? driver : driver.substr(blank + 1);
    const std::wstring path = CutPath(dir + model + L"_Settings.Dat");
    wchar_t text[100] = {};
    const DWORD length = GetPrivateProfileStringW(section, key, L"0", text, 100, path.c_str());
    // A missing file or key returns the default "0" with length 1, so length 0 means the key is
    // there but empty.
    if (length == 0) {
        WARNING(L"UIDLL:  -> *** Warning.2 MyGetDatValue: 读取配置文件失败！ ***\r\n");
        return std::nullopt;
    }
    WARNING(L"UIDLL:  -> Prompt.2 MyGetDatValue: 读配置文件(%ls)返回: %ls -> %ls 值 = %ls\r\n", path.c_str(), section,
            key, text);
    return std::wstring(text);
}

int32_t ReadOffsetValue(HANDLE hPrinter, const wchar_t* valueName) {
    // 64 bytes of data and room for a terminator the stored value may lack.
    constexpr DWORD kDataBytes = 64;
    // 64 / 2 + 1 gives 33 characters, the last of which is never written and stays zero.
    wchar_t data[kDataBytes / sizeof(wchar_t) + 1] = {};
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD rc = GetPrinterDataW(hPrinter, const_cast<wchar_t*>(valueName), &type,
                                     reinterpret_cast<BYTE*>(data), kDataBytes, &needed);
    if (rc == ERROR_SUCCESS) {
        // Only the returned bytes count, whatever their type; an odd last byte is dropped.
        const size_t chars = (needed < kDataBytes ? needed : kDataBytes) / sizeof(wchar_t);
        std::wstring_view text(data, chars);
        // Values saved with a terminator end at it; those from SaveOffset have none, so "-12"
        // arrives as 6 bytes and counts as 3 characters.
        text = text.substr(0, text.find(L'\0'));
        return core::ParseDecimal(text);
    }
    ERR(L"GetPrinterData Fail<%ls>: %d\r\n", valueName, static_cast<int>(rc));
    // Also reached when the data exceeds 64 bytes, as the call then fails. The defaults file uses
    // the same key name as the printer data.
    if (const auto fallback = MyGetDatValue(hPrinter, L"ImageProcess", valueName)) {
        return core::ParseDecimal(*fallback);
    }
    return 0;
}

void SaveOffset(int index) {
    wchar_t name[kPathChars];
    const OffsetState* state = GetThreadOffsetState();
    if (!ThreadPrinter(name) || !state) return;
    win::PrinterHandle printer = OpenPrinterForData(name);
    // The offset stays in the thread's state and on the page, but the printer keeps its old value.
    if (!printer) {
        ERR(L"Save Value Error, OpenPrinter Fail !!!\r\n");
        return;
    }
    const std::wstring text = std::to_wstring(state->offset[index]);
    // Written without a terminating zero: the readers take the byte count.
    DWORD rc = SetPrinterDataW(printer.get(), const_cast<wchar_t*>(kValueNames[index]), REG_SZ,
                               reinterpret_cast<BYTE*>(const_cast<wchar_t*>(text.c_str())),
                               static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS) ERR(L"SetPrinterData Fail: %d\r\n", static_cast<int>(rc));
    // Written as 1 with each save, whichever unit is shown; loading starts in centimetres
    // regardless.
    wchar_t unit[] = L"1";
    rc = SetPrinterDataW(printer.get(), const_cast<wchar_t*>(L"UnitType"), REG_SZ, reinterpret_cast<BYTE*>(unit),
                         sizeof(wchar_t));
    if (rc != ERROR_SUCCESS) ERR(L"SetPrinterData Fail: %d\r\n", static_cast<int>(rc));
}

}  // namespace drvpage
