// What a path an outside party names stands for before anything opens it.
#pragma once
#include <string_view>

namespace core {

// True when the absolute path (as GetFullPathNameW gives it) names a device,
// a pipe or a mail slot rather than a file on a disk: the device namespace
// ("\\.\", and "\\?\" other than a drive or a share), the pipe and mail-slot
// shares of any server, and a last part that is a DOS device name (CON, PRN,
// AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, also with an extension or
// trailing dots and blanks, any case). Opening such a name may already
// connect to something, so it is refused by its name alone.
bool NamesDeviceOrPipe(std::wstring_view fullPath);

}  // namespace core
