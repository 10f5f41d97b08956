// The shell's "open": documents, web addresses and follow-up programs. The
// shell library is bound when first needed, so the program does not load it at start.
#pragma once
#include <windows.h>

#include <string>

// ShellOpen's answer when it opened nothing because this program runs with
// administrator rights and no desktop shell of the signed-in user answered.
// (The shell's own answers are 0, 2 to 32 for failures and above 32 for success.)
constexpr INT_PTR kShellNotOpenedElevated = 1;

// Opens a file, folder or web address with the shell verb, shown normally,
// as the signed-in user: a program with administrator rights hands it to the
// desktop shell's own process (the desktop window's dispatch object), so the
// file types and programs the user may change never run with those rights;
// with no desktop shell to hand it to, it opens nothing
// (kShellNotOpenedElevated). A file is named by its full path. Without
// administrator rights the shell of this process opens it. The shell's
// result: above 32 means success; SE_ERR_NOASSOC when no program opens files
// of its type; 0 when the shell library cannot be bound.
INT_PTR ShellOpen(HWND owner, const std::wstring& target, const wchar_t* verb = L"open");

// What ShellOpen hands on: a web address as it is, a file by its full path.
std::wstring ShellTarget(const std::wstring& target);
