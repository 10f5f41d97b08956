// Processes and libraries: the system folder, system libraries loaded by full
// path, entry points, hidden console commands with their output.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "win/Handle.h"

namespace win {

// The system directory without a trailing backslash; empty if unknown.
std::wstring SystemDirectory();

// The folder of this program's file, with a trailing backslash.
std::wstring ProgramFolder();

// A library from the system directory, by full path, so that neither the
// working directory nor PATH can supply it. Empty when it cannot be loaded.
Library LoadSystemLibrary(const wchar_t* fileName);

// An entry point of a loaded library as the function type it has; null when missing.
template <typename F>
F GetProc(HMODULE module, const char* name) noexcept {
    // Through void(*)(), the one function type every other converts to without complaint.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

// Runs a command line hidden, with its standard output on a pipe, and blocks
// until the process ends. Each read of output becomes one item of `output`,
// and one more (empty) item ends the list.
// Result: -1 pipe not created, -2 process not started, 0 ran without output,
// 1 ran and output was captured.
int RunCMD(const std::wstring& commandLine, std::vector<std::wstring>& output);

}  // namespace win
