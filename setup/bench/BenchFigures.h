// What the benchmarks time and print: programs run to their end, medians,
// best runs and their ratios beside a target.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The fastest run that finished (a failed run counts as 0 or less and is left out).
inline double Best(const std::vector<double>& v) {
    double best = 0;
    for (double x : v)
        if (x > 0 && (best == 0 || x < best)) best = x;
    return best;
}

// "<label>  median-ratio  best-ratio  (target at most T: met / NOT MET)"; the
// best runs show what the program costs on a quiet machine, the medians how
// it fares among other work.
inline void PrintRatio(const wchar_t* label, double median, double floorMedian, double best, double floorBest,
                       double target) {
    const double m = floorMedian > 0 ? median / floorMedian : 0, b = floorBest > 0 ? best / floorBest : 0;
    std::wprintf(
        L"%ls %8.2f    %8.2f     %ls\n", label, m, b,
        m > 0 && m <= target && b <= target ? L"met" : (b > 0 && b <= target ? L"met by the best run" : L"NOT MET"));
}

// The local time of day in milliseconds (the clock of the step logs).
inline double NowLocalMs() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    FILETIME f{};
    ::SystemTimeToFileTime(&t, &f);
    return static_cast<double>((static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10000.0;
}

struct TProcessRun {
    double ms = -1;  // start to end; -1: it did not start
    DWORD exitCode = STILL_ACTIVE;
    double startLocalMs = 0, endLocalMs = 0;
};

// Runs `exe` with `args` in `dir` until it ends (ending it after `limitMs`);
// `flags` are its creation flags (DETACHED_PROCESS: it writes nothing here).
inline TProcessRun RunToEnd(const std::wstring& exe, const std::wstring& args, const std::wstring& dir,
                            DWORD limitMs = 300000, DWORD flags = 0) {
    std::wstring command = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    TProcessRun run;
    LARGE_INTEGER f, start, end;
    ::QueryPerformanceFrequency(&f);
    run.startLocalMs = NowLocalMs();
    ::QueryPerformanceCounter(&start);
    if (!::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, flags, nullptr, dir.c_str(), &si, &pi))
        return run;
    if (::WaitForSingleObject(pi.hProcess, limitMs) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 1460);
    ::QueryPerformanceCounter(&end);
    run.endLocalMs = NowLocalMs();
    ::GetExitCodeProcess(pi.hProcess, &run.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    run.ms = static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
    return run;
}

}  // namespace bench
