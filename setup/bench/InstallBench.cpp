// Install benchmark: an unattended offline install of an absent printer
// from the package, start to exit, beside the floor program that makes the
// same system calls without the installer; each step's time from the two
// step logs, so that the step that costs most is named. Then the same
// install from the classic window, from the click on Install to the success
// box, driven as a person drives it (the question whether the printer is on
// answered as soon as it shows).
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/InstallerRun.h"
#include "../tests/StepLogLines.h"
#include "BenchFigures.h"
#include "testing/TempFiles.h"
#include "win/Files.h"
#include "win/Text.h"

namespace {

using bench::Best;
using bench::Median;

// The entry installed: the sample's first, with a default form and the default printer.
constexpr wchar_t kPrinter[] = L"Orvandel PT-200", kDriverDir[] = L"Drivers\\OPT200", kInf[] = L"OPT200.inf",
                  kHwid[] = L"USBPRINT\\OrvandelPT-2005E4C", kPort[] = L"LPT1:", kForm[] = L"A4";

// A step ends with the last line of the log that starts with one of its
// texts (after the step before); the last step ends with the process.
struct TStep {
    const wchar_t* name;
    std::vector<std::wstring> endsWith;
};
const std::vector<TStep> kSteps = {
    {L"start-up", {L""}},  // the first line
    {L"lock, entry and driver checks", {L"Older driver check:"}},
    {L"staging and INF registration", {L"Driver package staged and registered:"}},
    {L"probe for the printer", {L"Probe:"}},
    {L"printer UI", {L"The printer UI made the queue"}},
    {L"queue settings, default printer", {L"Settings of", L"Setting of"}},
    {L"record, report and exit", {}},
};

using TLine = setuptest::TStepLine;

// Each step's milliseconds: from the end of the step before (the process's
// start for the first) to its own end; a step the log does not have took none.
std::vector<double> StepTimes(const std::vector<TLine>& log, double startMs, double endMs) {
    std::vector<double> times;
    double last = startMs;
    size_t from = 0;
    for (const TStep& step : kSteps) {
        double end = -1;
        if (step.endsWith.empty()) {
            end = endMs;
        } else if (step.endsWith.front().empty()) {
            if (!log.empty()) end = log.front().ms, from = 1;
        } else {
            for (size_t i = from; i < log.size(); ++i)
                for (const std::wstring& start : step.endsWith)
                    if (log[i].text.rfind(start, 0) == 0) end = log[i].ms, from = i + 1;
        }
        times.push_back(end < 0 ? 0.0 : std::max(0.0, end - last));
        if (end >= 0) last = end;
    }
    return times;
}

struct TRun {
    double ms = -1;
    DWORD exitCode = STILL_ACTIVE;
    std::vector<double> steps;
    std::wstring lastLine;  // of its step log: why it failed, when it did
};

// Runs a program in `dir` until it ends; its step log (`log`, emptied first) gives the steps.
TRun Time(const std::wstring& exe, const std::wstring& args, const std::wstring& dir, const std::wstring& log) {
    ::DeleteFileW(log.c_str());
    const bench::TProcessRun run = bench::RunToEnd(exe, args, dir);
    const std::vector<TLine> lines = setuptest::ReadStepLog(log);
    std::wstring last;
    for (size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i) last += L"\n      " + lines[i].text;
    return {run.ms, run.exitCode, StepTimes(lines, run.startLocalMs, run.endLocalMs), last};
}

// From the click on Install to the success box, in ms (-1: no success box).
double WindowInstall() {
    setuptest::TInstallerRun run(L"EN", ORV_SETUP_EXE);
    if (!run.Ready()) {
        std::wprintf(L"  a window install did not start: the installer's window did not come\n");
        return -1;
    }
    run.Select(setuptest::PT200);
    LARGE_INTEGER f, start, end;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&start);
    run.ClickInstall();
    auto box = run.Box(120000);
    if (box && box->text.find(L"successfully installed") == std::wstring::npos) {
        setuptest::TInstallerRun::Press(*box, IDYES);  // is the printer connected and on?
        box = run.Box(120000);
    }
    ::QueryPerformanceCounter(&end);
    if (!box || box->text.find(L"successfully installed") == std::wstring::npos) {
        std::wprintf(L"  a window install ended with %ls\n", box ? (L"the box: " + box->text).c_str() : L"no box");
        return -1;
    }
    setuptest::TInstallerRun::Press(*box, IDOK);
    run.Idle();
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

std::wstring StagingFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const int folder = sizeof(void*) == 8 ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES;
    ::SHGetSpecialFolderPathW(nullptr, path, folder, FALSE);
    return std::wstring(path) + L"\\Orvandel\\Printer Drivers\\" + kPrinter;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) {
        std::fwprintf(stderr,
                      L"usage: install_bench PACKAGE_DIR SETUP_EXE FLOOR_EXE DEVSETUP_DLL [RUNS]"
                      L" [/bridge:BRIDGE_EXE /dll64:DEVSETUP64_DLL]\n");
        return 2;
    }
    int runs = 9;
    std::wstring floorProbe;  // how the floor probes: in this process, or through the bridge
    for (int i = 5; i < argc; ++i) {
        if (argv[i][0] == L'/')
            floorProbe += L" \"" + std::wstring(argv[i]) + L"\"";
        else
            runs = _wtoi(argv[i]);
    }
    testenv::TempFolder pkg, logs;
    win::CopyTree(argv[1], pkg.Path());
    ::CopyFileW(argv[2], (pkg.Path() + L"\\setup.exe").c_str(), FALSE);
    // The package's USB printer library of this build's bitness (the package carries the 32-bit one).
    ::CopyFileW(testenv::WinePath(ORV_DERER_DLL).c_str(), (pkg.Path() + L"\\DER_ER.DLL").c_str(), FALSE);
    const std::wstring setup = pkg.Path() + L"\\setup.exe", floor = argv[3], dll = argv[4];
    const std::wstring staging = StagingFolder(), setupLog = logs.Path() + L"\\setup.log",
                       floorLog = logs.Path() + L"\\floor.log";
    const std::wstring installArgs = L"/install:\"" + std::wstring(kPrinter) + L"\" /quiet /log:\"" + setupLog + L"\"";
    const std::wstring floorArgs = L"\"" + pkg.Path() + L"\\" + kDriverDir + L"\" \"" + staging + L"\" " + kInf +
                                   L" \"" + kPrinter + L"\" " + kHwid + L" " + kPort + L" \"" + dll + L"\" \"" +
                                   floorLog + L"\" " + kForm + L" /default" + floorProbe;
    // Before each install the printer is absent again: no queue, no driver, nothing staged.
    const auto absent = [&] {
        // Quiet: "There is no printer named ..." where there is none to remove.
        bench::RunToEnd(setup, L"/remove:\"" + std::wstring(kPrinter) + L"\" /quiet", pkg.Path(), 300000, DETACHED_PROCESS);
        win::DeleteTree(staging);
    };
    absent();
    Time(setup, installArgs, pkg.Path(), setupLog);  // warm the file cache and Wine's server for each
    absent();
    Time(floor, floorArgs, pkg.Path(), floorLog);

    std::vector<TRun> setupRuns, floorRuns;
    for (int i = 0; i < runs; ++i) {
        // Turn about, so that neither always follows the other's removal.
        for (int k = 0; k < 2; ++k) {
            absent();
            if ((i + k) % 2 == 0)
                setupRuns.push_back(Time(setup, installArgs, pkg.Path(), setupLog));
            else
                floorRuns.push_back(Time(floor, floorArgs, pkg.Path(), floorLog));
        }
    }
    std::vector<double> windowMs;
    for (int i = 0; i < runs; ++i) {
        absent();
        windowMs.push_back(WindowInstall());
    }
    absent();

    const auto totals = [](const std::vector<TRun>& v) {
        std::vector<double> ms;
        for (const TRun& r : v) ms.push_back(r.ms);
        return ms;
    };
    const auto failures = [](const std::vector<TRun>& v, std::initializer_list<DWORD> ok) {
        int n = 0;
        for (const TRun& r : v) {
            if (std::find(ok.begin(), ok.end(), r.exitCode) != ok.end()) continue;
            if (n++ == 0)
                std::wprintf(L"  a run that failed: exit code %lu, its log ending%ls\n", r.exitCode,
                             r.lastLine.c_str());
        }
        return n;
    };
    const std::vector<double> s = totals(setupRuns), f = totals(floorRuns);
    // 3010: installed, a restart completes the print processor's setting.
    const int setupFailed = failures(setupRuns, {0, 3010}), floorFailed = failures(floorRuns, {0});
    std::wprintf(L"offline install of %ls, start to exit, %d runs each:   median      best\n", kPrinter, runs);
    std::wprintf(L"  setup.exe /install /quiet                 %8.1f ms %8.1f ms\n", Median(s), Best(s));
    std::wprintf(L"  floor program (the same system calls)     %8.1f ms %8.1f ms\n", Median(f), Best(f));
    bench::PrintRatio(L"  ratio (target at most 1.15)             ", Median(s), Median(f), Best(s), Best(f), 1.15);
    std::wprintf(L"  from the classic window, click to success box %4.1f ms %8.1f ms\n", Median(windowMs),
                 Best(windowMs));
    bench::PrintRatio(L"  ratio to the floor (target at most 1.25)", Median(windowMs), Median(f), Best(windowMs),
                      Best(f), 1.25);
    const int windowFailed =
        static_cast<int>(std::count_if(windowMs.begin(), windowMs.end(), [](double ms) { return ms < 0; }));
    if (windowFailed) std::wprintf(L"  FAILED: %d window installs showed no success box\n", windowFailed);
    if (setupFailed || floorFailed)
        std::wprintf(L"  FAILED: setup.exe %d, floor %d runs did not install\n", setupFailed, floorFailed);
    std::wprintf(L"  each step, median of the runs:        setup.exe     floor\n");
    for (size_t i = 0; i < kSteps.size(); ++i) {
        std::vector<double> a, b;
        for (const TRun& r : setupRuns)
            if (r.steps.size() > i) a.push_back(r.steps[i]);
        for (const TRun& r : floorRuns)
            if (r.steps.size() > i) b.push_back(r.steps[i]);
        std::wprintf(L"    %-34ls %8.1f ms %8.1f ms\n", kSteps[i].name, Median(a), Median(b));
    }
    return setupFailed || floorFailed || windowFailed ? 1 : 0;
}
