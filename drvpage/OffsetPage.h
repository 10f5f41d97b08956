// The print-offset page: the dialog procedure and its controls.
#pragma once
#include <windows.h>


namespace drvpage {

INT_PTR CALLBACK OemPageDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
void MyLoadFDItemValues(HWND hDlg);
void SetOffsetUnit(HWND hDlg, bool inches);
void StepOffset(HWND hDlg, int editId, bool up);
void CheckOffsetText(HWND hDlg, int index);

}  // namespace drvpage
