// Documents, links and follow-up programs opened from the windows.
#pragma once
#include <windows.h>

#include <string>

// Opens a file, folder or web address for the signed-in user (ShellOpen);
// when it was not opened because the installer runs with administrator
// rights and no desktop shell of the user answered, a box owned by `owner`
// says where it is. ShellOpen's answer.
INT_PTR OpenForUser(HWND owner, const std::wstring& target, const wchar_t* verb = L"open");
