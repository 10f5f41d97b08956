// The manager's list rebuilds against floor programs that do the same system
// work, side by side in one run: the queue list with 500 queues (enumerate,
// open and read each queue at level 2) and the port list with 200 ports
// (enumerate the ports, ask the USB printer library). Prints the medians and
// their ratios (targets: at most 1.3 for the queue list). Given the installer
// and the listing's floor program, also "setup.exe /list:<file>" against the
// floor that enumerates the same queues, ports and drivers (at most 1.2).
//
//   manager_bench [SETUP_EXE LIST_FLOOR_EXE]
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "forms/ManagerWindow.h"
#include "state/AppState.h"
#include "state/ConfigFiles.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/UsbPort.h"
#include "testing/TempFiles.h"
#include "testing/Waits.h"
#include "testing/WineTestEnv.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Spooler.h"

namespace {

constexpr int kQueues = 500, kPorts = 200, kRounds = 7;

double Milliseconds(const std::function<void()>& work) {
    LARGE_INTEGER f, a, b;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&a);
    work();
    ::QueryPerformanceCounter(&b);
    return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

using bench::Median;

// The floor of the queue list: every queue enumerated, opened and read at level 2.
void ReadEveryQueue() {
    for (const auto& name : EnumPrinterNames()) {
        win::PrinterHandle h = win::OpenPrinterHandle(name.c_str());
        if (!h) continue;
        const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) { return ::GetPrinterW(h.get(), 2, b, n, needed); });
        (void)bytes;
    }
}

// The floor of the port list: the ports enumerated at level 2, the attached USB printers asked for.
void ReadEveryPort() {
    DWORD count = 0;
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) { return ::EnumPortsW(nullptr, 2, b, n, needed, &count); });
    (void)bytes;
    (void)AttachedUsbPrinters();
}

// Interleaved rounds of the manager's rebuild and its floor; prints both and the ratio.
void Compare(const char* what, const std::function<void()>& manager, const std::function<void()>& floor, double target) {
    std::vector<double> ours, floors;
    for (int round = 0; round < kRounds; ++round) {
        floors.push_back(Milliseconds(floor));
        ours.push_back(Milliseconds(manager));
    }
    const double ratio = Median(ours) / Median(floors);
    std::printf("%s: manager median %.1f ms (best %.1f), floor median %.1f ms (best %.1f), ratio %.2f", what, Median(ours),
                *std::min_element(ours.begin(), ours.end()), Median(floors), *std::min_element(floors.begin(), floors.end()),
                ratio);
    if (target > 0) std::printf(" (target: at most %.1f)", target);
    std::printf("\n");
}

// "setup.exe /list:<file>" in a package folder against the floor program,
// runs in turn; the listing must hold every queue.
void CompareListing(const std::wstring& setupExe, const std::wstring& floorExe, size_t queues) {
    testenv::TempFolder pkg;
    win::CopyTree(testenv::WinePath(ORV_SAMPLE_DIR), pkg.Path());
    ::CopyFileW(setupExe.c_str(), (pkg.Path() + L"\\setup.exe").c_str(), FALSE);
    ::CopyFileW((win::ProgramFolder() + L"DER_ER.DLL").c_str(), (pkg.Path() + L"\\DER_ER.DLL").c_str(), FALSE);
    const std::wstring listing = pkg.Path() + L"\\listing.json", floorFile = pkg.Path() + L"\\floor.txt";
    const std::wstring setup = pkg.Path() + L"\\setup.exe";
    std::vector<double> ours, floors;
    int failed = 0;
    bench::RunToEnd(setup, L"/list:\"" + listing + L"\"", pkg.Path());  // warm the file cache
    bench::RunToEnd(floorExe, L"\"" + floorFile + L"\"", pkg.Path());
    for (int round = 0; round < 9; ++round) {
        const bench::TProcessRun a = bench::RunToEnd(setup, L"/list:\"" + listing + L"\"", pkg.Path());
        const bench::TProcessRun b = bench::RunToEnd(floorExe, L"\"" + floorFile + L"\"", pkg.Path());
        std::string text;
        win::ReadWholeFile(listing, text);
        size_t listed = 0;
        for (size_t at = 0; (at = text.find("\"Orvandel bench ", at)) != std::string::npos; ++at) ++listed;
        if (a.exitCode != 0 || b.exitCode != 0 || listed < queues) ++failed;
        ours.push_back(a.ms);
        floors.push_back(b.ms);
    }
    std::wprintf(L"/list with %zu queues, 9 runs each:               median      best\n", queues);
    std::wprintf(L"  setup.exe /list:<file>                   %8.1f ms %8.1f ms\n", Median(ours), bench::Best(ours));
    std::wprintf(L"  floor (queues, ports, drivers enumerated) %7.1f ms %8.1f ms\n", Median(floors), bench::Best(floors));
    bench::PrintRatio(L"  ratio (target at most 1.2)              ", Median(ours), Median(floors), bench::Best(ours),
                      bench::Best(floors), 1.2);
    if (failed) std::wprintf(L"  FAILED: %d runs did not list every queue or ended with an error\n", failed);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring sample = testenv::WinePath(ORV_SAMPLE_DIR);
    LoadInstallInfos(g_InstallInfos, sample + L"\\Setup.Ini", {sample + L"\\", 61, L"EN"});
    LoadLangOptions(g_LangOptions, testenv::WinePath(ORV_LANG_DIR) + L"\\Strings_EN.ini");

    // The queues and ports, made for the run and removed after it.
    const std::wstring tag = std::to_wstring(::GetCurrentProcessId());
    std::wstring driver = L"Orvandel Bench Driver " + tag;
    {
        std::wstring file = testenv::TempDir() + L"orvbench-driver.dll";
        win::WriteWholeFile(file, "x", 1);
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = driver.data();
        info.pDriverPath = info.pDataFile = info.pConfigFile = file.data();
        if (!::AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES)) {
            std::printf("the spooler refused the benchmark's driver (%lu)\n", ::GetLastError());
            return 1;
        }
    }
    std::printf("making %d queues and %d ports...\n", kQueues, kPorts);
    std::vector<std::wstring> queues, ports;
    for (int i = 0; i < kQueues; ++i) {
        queues.push_back(L"Orvandel bench " + tag + L" queue " + std::to_wstring(i));
        if (!AddPrinterQueue(driver, queues.back())) queues.pop_back();
    }
    for (int i = 0; i < kPorts; ++i) {
        ports.push_back(L"C:\\orvbench-" + tag + L"-" + std::to_wstring(i) + L".prn");
        if (!AddLocalPort(ports.back())) ports.pop_back();
    }
    std::printf("%zu queues and %zu ports (with the prefix's own) in the spooler\n", EnumPrinterNames().size(), ports.size());

    {
        TFormManager manager;
        manager.Create();
        manager.Show(SW_SHOWNOACTIVATE);
        testenv::PumpFor(200);
        // Each rebuild as the user sees it: the visible rows painted afterwards.
        Compare("queue list, 500 queues", [&] { manager.RefreshSystemPrinters(); ::UpdateWindow(manager.Handle()); },
                ReadEveryQueue, 1.3);
        Compare("port list, 200 ports", [&] { manager.RefreshSystemPorts(); ::UpdateWindow(manager.Handle()); },
                ReadEveryPort, 0);
    }
    std::fflush(stdout);
    if (argc > 2) CompareListing(argv[1], argv[2], queues.size());

    for (const auto& q : queues) {
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        win::PrinterHandle h = win::OpenPrinterHandle(q.c_str(), &all);
        if (h) ::DeletePrinter(h.get());
    }
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    win::PrinterHandle monitor = win::OpenPrinterHandle(L",XcvMonitor Local Port", &admin);
    for (const auto& p : ports) {
        DWORD needed = 0, status = 0;
        ::XcvDataW(monitor.get(), L"DeletePort", reinterpret_cast<BYTE*>(const_cast<wchar_t*>(p.c_str())),
                   static_cast<DWORD>((p.size() + 1) * sizeof(wchar_t)), nullptr, 0, &needed, &status);
    }
    ::DeletePrinterDriverW(nullptr, nullptr, driver.data());
    return 0;
}
