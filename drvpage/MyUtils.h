// The print-offset page and the plug-in's settings storage (printer data and .Dat files).
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace drvpage {

// ---- offset page ----
INT_PTR CALLBACK OemPageDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
void MyLoadFDItemValues(HWND hDlg);
void SetOffsetUnit(HWND hDlg, bool inches);
void StepOffset(HWND hDlg, int editId, bool up);
void CheckOffsetText(HWND hDlg, int index);

// ---- settings storage ----
// <driver directory>\3\<driver name>.Dat, or none when the printer cannot be opened.
std::optional<std::wstring> GetSettingsFilePath(const wchar_t* printerName);
// [UISettings] UIVersion of the calling thread's printer; 10 when unknown.
int GetUIVersion();
// A key of the model's offset defaults file, <driver directory>\3\<model>_Settings.Dat.
std::optional<std::wstring> MyGetDatValue(HANDLE hPrinter, const wchar_t* section, const wchar_t* key);
// A stored offset: printer data first, then the offset defaults file, then 0.
int32_t ReadOffsetValue(HANDLE hPrinter, const wchar_t* valueName);
// Writes the calling thread's current offset (0 horizontal, 1 vertical) to its printer.
void SaveOffset(int index);

}  // namespace drvpage
