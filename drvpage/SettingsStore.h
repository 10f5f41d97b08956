// The plug-in's settings storage: the offsets in the queue's printer data, the
// driver package's settings files (<driver name>.Dat, <model>_Settings.Dat).
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "win/Spooler.h"

namespace drvpage {

// Paths and printer names live in buffers of this many characters in the
// driver package's other parts.
inline constexpr size_t kPathChars = 260;
// The settings file's UIVersion with which the offset page is shown.
inline constexpr int kUiVersionOn = 10;
// The printer data values of the horizontal and vertical offset.
inline constexpr const wchar_t* kOffsetValueNames[2] = {L"MoveXMMTenth", L"MoveYMMTenth"};

// The printer of the calling thread, as the driver UI announced it.
bool ThreadPrinter(wchar_t (&name)[kPathChars]);
// The printer opened for reading and writing its printer data.
win::PrinterHandle OpenPrinterForData(const wchar_t* name);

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
