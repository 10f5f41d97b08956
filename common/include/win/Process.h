// Processes and libraries: the system folder, system libraries loaded by full
// path, entry points, hidden console commands with their output.
#pragma once
#include <windows.h>

#include <functional>
#include <initializer_list>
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

// Restricts the libraries this process loads by name to the system
// directory where the loader allows it (SetDefaultDllDirectories), and takes
// the working directory out of the search everywhere. True when the loader
// allowed it; on a loader without the call the program's own folder is still
// searched first, so libraries loaded later must be loaded by full path
// (LoadSystemLibrary) or be loaded so before (PreloadSystemLibraries).
bool NarrowLibrarySearch();

// Loads each from the system directory by full path and keeps it loaded for
// the life of the process, so that a later load by name finds it loaded
// instead of searching the program's folder; only where the search could
// not be narrowed. The names of those that did not load.
std::vector<std::wstring> PreloadSystemLibraries(std::initializer_list<const wchar_t*> fileNames);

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
// 1 ran and output was captured. `whileRunning`, when given, is called once
// the process has started, before its output is read and its end waited for.
int RunCMD(const std::wstring& commandLine, std::vector<std::wstring>& output,
           const std::function<void()>& whileRunning = nullptr);

}  // namespace win
