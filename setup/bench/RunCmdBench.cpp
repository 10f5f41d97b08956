// Measures how much processor time RunCMD's caller spends while a child runs for two seconds.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "system/Restart.h"
#include "testing/WineTestEnv.h"
#include "win/Process.h"

namespace {

// Starts the same child three times through win::RunCMD and sets this process's own processor time
// against the elapsed time of each call. The worst share decides the exit code: 0 up to 2 %, 1
// above it or as soon as a run returns a negative result.
double Seconds(const FILETIME& t) {
    // FILETIME counts units of 100 nanoseconds, so 20,000,000 of them give 2 s.
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

double ProcessorSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Seconds(kernel) + Seconds(user);
}

}  // namespace

int wmain() {
    const std::wstring command = L"\"" + testenv::WinePath(ORV_CMDFIXTURE_EXE) + L"\" sleep 2000";
    constexpr int runs = 3;
    double worst = 0;
    for (int i = 0; i < runs; ++i) {
        std::vector<std::wstring> output;
        LARGE_INTEGER frequency, start, end;
        ::QueryPerformanceFrequency(&frequency);
        // Read outside the two counter readings, so the processor time covers at least the span
        // the wall time covers.
        const double cpuBefore = ProcessorSeconds();
        ::QueryPerformanceCounter(&start);
        const int result = win::RunCMD(command, output);
        ::QueryPerformanceCounter(&end);
        const double cpu = ProcessorSeconds() - cpuBefore;
        const double wall = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
        // 0.03 s over 2.0 s is 1.5 %.
        const double share = wall > 0 ? 100.0 * cpu / wall : 0;
        if (share > worst) worst = share;
        std::printf("run %d: result %d, wall %.3f s, caller processor time %.4f s = %.2f %%\n", i + 1, result, wall, cpu, share);
        if (result < 0) return 1;
    }
    std::printf("RunCMD caller processor time, worst of %d: %.2f %% of wall time (target: at most 2 %%)\n", runs, worst);
    return worst <= 2.0 ? 0 : 1;
}
