// Start-up benchmark: time from starting the installer on the sample
// package (and on its skinned variant) until its first window a person sees
// (the classic window's splash, the skinned window), beside the same for a
// program that only shows a window, and the size of the shipped setup.exe.
// The start-up floor (a program that does only what must come before the
// installer's first window) is timed beside them: what of the ratio is the
// platform's, and what the installer adds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "../tests/SetupProcess.h"
#include "BenchFigures.h"

namespace {

using bench::Best;
using bench::Median;

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(f.QuadPart);
}

constexpr wchar_t kClassicClass[] = L"OrvandelSetupForm", kSkinnedClass[] = L"OrvandelSetupLayered",
                  kMinimalClass[] = L"MinimalWindow", kFloorClass[] = L"StartupFloor";

// A window a person sees: visible and not fully transparent (the classic
// window is shown transparent and fades in after the maker's splash).
bool Painted(HWND w) {
    if (!(::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYERED)) return true;
    BYTE alpha = 255;
    DWORD flags = 0;
    return !::GetLayeredWindowAttributes(w, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA) || alpha > 0;
}

// Milliseconds until the program's first window a person sees, or -1
// (looked for every millisecond); the window of class `mainClass` ends it.
double TimeToWindow(const std::wstring& exe, const std::wstring& dir, const wchar_t* mainClass,
                    const std::wstring& args = L"") {
    LARGE_INTEGER start, shown;
    QueryPerformanceCounter(&start);
    setuptest::SetupRun run(exe, args, dir);
    HWND w = nullptr;
    for (DWORD waited = 0; !w && waited < 30000; ++waited) {
        for (HWND candidate : testenv::FindTopWindows({run.ProcessId(), L""}))
            if (Painted(candidate)) w = candidate;
        if (!w) Sleep(1);
    }
    QueryPerformanceCounter(&shown);
    if (!w) return -1;
    // The installer's main window ends it (the first window seen may be its splash).
    HWND main = run.WaitForWindow(mainClass, 10000);
    PostMessageW(main ? main : w, WM_CLOSE, 0, 0);
    run.WaitExit(10000);
    return Seconds(start, shown) * 1000.0;
}

long long FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &a)) return -1;
    return (static_cast<long long>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        fwprintf(stderr, L"usage: startup_bench MINIMAL_EXE FLOOR_EXE SHIPPED_SETUP_EXE [RUNS]\n");
        return 2;
    }
    const std::wstring minimal = argv[1], floor = argv[2];
    const int runs = argc > 4 ? _wtoi(argv[4]) : 9;
    setuptest::TempFolder pkg, skinnedPkg;
    setuptest::MakePackage(pkg.Path());
    const std::wstring setup = pkg.Path() + L"\\setup.exe";
    // The skinned variant: the same package with its Setup.Ini and pictures.
    win::CopyTree(pkg.Path(), skinnedPkg.Path());
    win::CopyTree(testenv::WinePath(ORV_SKINNED_SAMPLE_DIR), skinnedPkg.Path());
    const std::wstring skinned = skinnedPkg.Path() + L"\\setup.exe";

    // Each program in turn, so a slower spell of the machine falls on all of them.
    struct TProgram {
        std::wstring exe, dir, args;
        const wchar_t* mainClass;
        std::vector<double> ms;
    };
    TProgram programs[] = {{minimal, pkg.Path(), L"", kMinimalClass, {}},
                           {floor, pkg.Path(), L"", kFloorClass, {}},
                           {setup, pkg.Path(), L"", kClassicClass, {}},
                           {floor, pkg.Path(), L"/skinned", kFloorClass, {}},
                           {skinned, skinnedPkg.Path(), L"", kSkinnedClass, {}}};
    for (TProgram& p : programs) TimeToWindow(p.exe, p.dir, p.mainClass, p.args);  // warm the file cache and Wine's server
    for (int i = 0; i < runs; ++i)
        for (TProgram& p : programs) p.ms.push_back(TimeToWindow(p.exe, p.dir, p.mainClass, p.args));
    // The best run shows what the program costs on a quiet machine; the median how it fares among other work.
    const auto& [minimalRuns, floorRuns, setupRuns, skinnedFloorRuns, skinnedRuns] = programs;
    const double m = Median(minimalRuns.ms), mBest = Best(minimalRuns.ms);
    const double f = Median(floorRuns.ms), fBest = Best(floorRuns.ms);
    const double s = Median(setupRuns.ms), sBest = Best(setupRuns.ms);
    const double kf = Median(skinnedFloorRuns.ms), kfBest = Best(skinnedFloorRuns.ms);
    const double k = Median(skinnedRuns.ms), kBest = Best(skinnedRuns.ms);
    const long long shipped = FileSize(argv[3]);
    wprintf(L"start-up to the first window seen, under Wine, %d runs:   median      best\n", runs);
    wprintf(L"  setup.exe on the sample package        %8.1f ms %8.1f ms\n", s, sBest);
    wprintf(L"  skinned variant of the sample          %8.1f ms %8.1f ms\n", k, kBest);
    wprintf(L"  minimal window program                 %8.1f ms %8.1f ms\n", m, mBest);
    wprintf(L"  floor: common controls and the spooler's answer before the window\n");
    wprintf(L"    its window like the minimal one's    %8.1f ms %8.1f ms\n", f, fBest);
    wprintf(L"    its window like the skinned one      %8.1f ms %8.1f ms\n", kf, kfBest);
    bench::PrintRatio(L"  ratio (target at most 1.25)            ", s, m, sBest, mBest, 1.25);
    bench::PrintRatio(L"  ratio of the skinned variant (1.25)    ", k, m, kBest, mBest, 1.25);
    const auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
    wprintf(L"  the same ratios, of the floor (no target):    median        best\n");
    wprintf(L"    floor / minimal window               %8.2f    %8.2f\n", ratio(f, m), ratio(fBest, mBest));
    wprintf(L"    skinned floor / minimal window       %8.2f    %8.2f\n", ratio(kf, m), ratio(kfBest, mBest));
    wprintf(L"    setup.exe / floor                    %8.2f    %8.2f\n", ratio(s, f), ratio(sBest, fBest));
    wprintf(L"    skinned variant / skinned floor      %8.2f    %8.2f\n", ratio(k, kf), ratio(kBest, kfBest));
    wprintf(L"size of the shipped setup.exe      %8.2f MB  (%lld bytes; target at most 1.5 MB: %ls)\n",
            static_cast<double>(shipped) / (1024.0 * 1024.0), shipped,
            shipped > 0 && shipped <= 1536 * 1024 ? L"met" : L"NOT MET");
    return 0;
}
