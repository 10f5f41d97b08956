// Name lists as the windows keep them: sorted and searched without regard
// to case, by the user's locale (port and queue names).
#pragma once
#include <string>
#include <vector>

// <0, 0 or >0 as `a` sorts before, with or after `b`, ignoring case.
int CompareNames(const std::wstring& a, const std::wstring& b);

// Sorts the names and drops every name equal to one before it.
void SortNames(std::vector<std::wstring>& names);

// Index of the name in the list, or -1.
int IndexOfName(const std::vector<std::wstring>& names, const std::wstring& name);

// The text in upper case, as the system's upper-casing rules make it.
std::wstring UpperText(std::wstring text);
