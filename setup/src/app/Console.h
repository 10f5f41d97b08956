// Text for the console the installer was started from. The installer is a
// windowed program: it has no console of its own, so it writes to its
// standard output when that was redirected (a file or a pipe), or else to
// the console of the program that started it.
#pragma once
#include <string>

// False when there is neither: the text went nowhere.
bool WriteToConsole(const std::wstring& text);
