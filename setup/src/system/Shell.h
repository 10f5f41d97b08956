// The shell's "open": documents, web addresses and follow-up programs. The
// shell library is bound when first needed, so the program does not load it at start.
#pragma once
#include <windows.h>

#include <string>

// Opens a file, folder or web address with the shell verb, shown normally,
// owned by `owner`; the shell's result (above 32 means success, and
// 0 when the shell library cannot be bound).
INT_PTR ShellOpen(HWND owner, const std::wstring& target, const wchar_t* verb = L"open");
