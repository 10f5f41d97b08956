// Start-up benchmark: time from starting the installer on the sample
// package (and on its skinned variant) until its first window a person sees
// (the classic window's splash, the skinned window), beside the same for a
// program that only shows a window, and the size of the shipped setup.exe.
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

constexpr wchar_t kClassicClass[] = L"OrvandelSetupForm", kSkinnedClass[] = L"OrvandelSetupLayered";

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
double TimeToWindow(const std::wstring& exe, const std::wstring& dir, const wchar_t* mainClass = kClassicClass) {
    LARGE_INTEGER start, shown;
    QueryPerformanceCounter(&start);
    setuptest::SetupRun run(exe, L"", dir);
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
    if (argc < 3) {
        fwprintf(stderr, L"usage: startup_bench MINIMAL_EXE SHIPPED_SETUP_EXE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? _wtoi(argv[3]) : 9;
    setuptest::TempFolder pkg, skinnedPkg;
    setuptest::MakePackage(pkg.Path());
    const std::wstring setup = pkg.Path() + L"\\setup.exe";
    // The skinned variant: the same package with its Setup.Ini and pictures.
    win::CopyTree(pkg.Path(), skinnedPkg.Path());
    win::CopyTree(testenv::WinePath(ORV_SKINNED_SAMPLE_DIR), skinnedPkg.Path());
    const std::wstring skinned = skinnedPkg.Path() + L"\\setup.exe";

    TimeToWindow(argv[1], pkg.Path());  // warm the file cache and Wine's server for each
    TimeToWindow(setup, pkg.Path());
    TimeToWindow(skinned, skinnedPkg.Path(), kSkinnedClass);
    std::vector<double> setupMs, skinnedMs, minimalMs;
    for (int i = 0; i < runs; ++i) {
        minimalMs.push_back(TimeToWindow(argv[1], pkg.Path()));
        setupMs.push_back(TimeToWindow(setup, pkg.Path()));
        skinnedMs.push_back(TimeToWindow(skinned, skinnedPkg.Path(), kSkinnedClass));
    }
    // The best run shows what the program costs on a quiet machine; the median how it fares among other work.
    const double s = Median(setupMs), k = Median(skinnedMs), m = Median(minimalMs);
    const double sBest = Best(setupMs), kBest = Best(skinnedMs), mBest = Best(minimalMs);
    const long long shipped = FileSize(argv[2]);
    wprintf(L"start-up to the first window seen, under Wine, %d runs:   median      best\n", runs);
    wprintf(L"  setup.exe on the sample package        %8.1f ms %8.1f ms\n", s, sBest);
    wprintf(L"  skinned variant of the sample          %8.1f ms %8.1f ms\n", k, kBest);
    wprintf(L"  minimal window program                 %8.1f ms %8.1f ms\n", m, mBest);
    bench::PrintRatio(L"  ratio (target at most 1.25)            ", s, m, sBest, mBest, 1.25);
    bench::PrintRatio(L"  ratio of the skinned variant (1.25)    ", k, m, kBest, mBest, 1.25);
    wprintf(L"size of the shipped setup.exe      %8.2f MB  (%lld bytes; target at most 1.5 MB: %ls)\n",
            static_cast<double>(shipped) / (1024.0 * 1024.0), shipped,
            shipped > 0 && shipped <= 1536 * 1024 ? L"met" : L"NOT MET");
    return 0;
}
