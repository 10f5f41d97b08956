// The installer run by switches, as an administrator's script runs it: the
// installer (with the device-install library's stand-ins inside) on a copy
// of the sample package, its exit code, what it printed, its log, and then
// Wine's spooler.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

#include "DevSetupFixture.h"
#include "EngineTestEnv.h"
#include "SampleInstallTest.h"
#include "SetupProcess.h"
#include "StepLogLines.h"
#include "core/ArgQuote.h"
#include "engine/DriverStaging.h"
#include "engine/OfflineInstall.h"
#include "system/InstallMutex.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "testing/ProcessTree.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Registry.h"
#include "win/Text.h"

namespace {

using namespace setuptest;
using enginetest::EnvSwitch;
using core::QuoteArgument;

struct TRunResult {
    DWORD exitCode = STILL_ACTIVE;
    std::wstring output;  // what it wrote to its (redirected) standard output
};

// A copy of the sample package with the stand-in installer, its own temporary folder and a log file.
class TPackage {
public:
    TPackage() {
        win::CopyTree(SampleDir(), m_pkg.Path());
        ::CopyFileW(testenv::WinePath(ORV_SETUP_STANDIN_EXE).c_str(), (m_pkg.Path() + L"\\setup.exe").c_str(), FALSE);
        ::CopyFileW((win::ProgramFolder() + L"DER_ER.DLL").c_str(), (m_pkg.Path() + L"\\DER_ER.DLL").c_str(), FALSE);
    }
    std::wstring Log() const { return m_temp.Path() + L"\\admin.log"; }
    const std::wstring& Temp() const { return m_temp.Path(); }
    const std::wstring& Folder() const { return m_pkg.Path(); }
    std::wstring Exe() const { return m_pkg.Path() + L"\\setup.exe"; }

    // Runs setup.exe with `args` and waits for its end (ending it after `ms`);
    // what it started and left running ends with it.
    TRunResult Run(const std::wstring& args, DWORD ms = 120000) const {
        const InstallTurn turn;
        SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        TRunResult result;
        if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) return result;
        ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW si = {sizeof(si)};
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = writeEnd;
        si.hStdError = writeEnd;
        si.hStdInput = nullptr;
        const std::wstring exe = Exe();
        std::wstring cmd = L"\"" + exe + L"\" " + args;
        std::wstring env = Environment();
        PROCESS_INFORMATION pi{};
        testenv::TProcessTree tree;
        const bool started = tree.Start(exe, cmd, true, CREATE_UNICODE_ENVIRONMENT, env.data(), m_pkg.Path(), si, pi);
        // A run that never began is told as such, not as an exit code it never had.
        if (!started) ADD_FAILURE() << "setup.exe " << win::toUtf8(args) << " did not start: error " << ::GetLastError();
        ::CloseHandle(writeEnd);
        std::string bytes;
        if (started) {
            // Once the installer has ended (or is ended), whatever of it still
            // runs goes too, and with it the last writer of the pipe.
            std::thread ending([&] {
                if (::WaitForSingleObject(pi.hProcess, ms) == WAIT_TIMEOUT) ::TerminateProcess(pi.hProcess, 99);
                tree.EndAll();
            });
            char buffer[4096];
            DWORD n = 0;
            while (::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n) bytes.append(buffer, n);
            ending.join();
            ::WaitForSingleObject(pi.hProcess, INFINITE);
            ::GetExitCodeProcess(pi.hProcess, &result.exitCode);
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
        }
        ::CloseHandle(readEnd);
        result.output = win::fromUtf8(bytes);
        // Every install and removal ends its step log with its exit code: a
        // process that vanished half-way never passes for one that ended
        // (a log the test names elsewhere is the test's to read).
        const bool logHere = args.find(L"/log:") == std::wstring::npos || args.find(Log()) != std::wstring::npos;
        if (started && logHere &&
            (args.find(L"/install:") != std::wstring::npos || args.find(L"/remove:") != std::wstring::npos)) {
            const std::wstring log =
                args.find(L"/log:") != std::wstring::npos ? Log() : WorkspaceRoot(m_temp.Path()) + L"\\install.log";
            const std::vector<std::wstring> steps = LogSteps(log);
            EXPECT_EQ(steps.empty() ? L"(no step log)" : steps.back(), L"Exit code " + std::to_wstring(result.exitCode) + L".")
                << "setup.exe " << win::toUtf8(args);
        }
        return result;
    }

    // The log's steps without their times.
    std::vector<std::wstring> LogSteps() const { return LogSteps(Log()); }
    static std::vector<std::wstring> LogSteps(const std::wstring& log) {
        std::vector<std::wstring> steps;
        for (const setuptest::TStepLine& line : setuptest::ReadStepLog(log)) steps.push_back(line.text);
        return steps;
    }

private:
    std::wstring Environment() const {
        std::wstring block;
        wchar_t* env = ::GetEnvironmentStringsW();
        for (const wchar_t* p = env; p && *p; p += wcslen(p) + 1) {
            if (_wcsnicmp(p, L"TMP=", 4) == 0 || _wcsnicmp(p, L"TEMP=", 5) == 0) continue;
            block += std::wstring(p) + L'\0';
        }
        if (env) ::FreeEnvironmentStringsW(env);
        block += L"TMP=" + m_temp.Path() + L'\0' + L"TEMP=" + m_temp.Path() + L'\0';
        return block + L'\0';
    }

    TempFolder m_pkg, m_temp;
};

bool HasStep(const std::vector<std::wstring>& steps, const std::wstring& start) {
    for (const auto& s : steps)
        if (s.rfind(start, 0) == 0) return true;
    return false;
}

std::wstring Joined(const std::vector<std::wstring>& steps) {
    std::wstring all;
    for (const auto& s : steps) all += s + L"\n";
    return all;
}

// The host's name of a file under Wine; nothing elsewhere.
std::optional<std::wstring> HostPath(const std::wstring& path) {
    using UnixNameFn = char*(CDECL*)(LPCWSTR);
    static const auto unixName = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return std::nullopt;
    char* name = unixName(path.c_str());
    const std::string text = name ? name : "";
    if (name) ::HeapFree(::GetProcessHeap(), 0, name);
    return win::fromUtf8(text);
}

// What the listing's schema says of a listing, through the maintained
// validator on the host (Debian's python3-jsonschema): "valid", or each
// fault. Wine starts a host program but neither waits for it nor learns its
// exit code, so the validator writes its answer to a file this waits for.
std::string SchemaFaults(const std::string& listing, const std::wstring& folder) {
    static int made = 0;
    const std::wstring file = folder + L"\\listing-" + std::to_wstring(++made) + L".json", answer = file + L".answer";
    if (!win::WriteWholeFile(file, listing.data(), listing.size()))
        return "the listing could not be written to " + win::toUtf8(file);
    const auto hostFile = HostPath(file), hostAnswer = HostPath(answer);
    if (!hostFile || !hostAnswer) return "not under Wine";
    std::wstring command = L"python3 " + QuoteArgument(win::fromUtf8(ORV_VALIDATE_LISTING)) + L" " +
                           QuoteArgument(win::fromUtf8(ORV_LISTING_SCHEMA)) + L" " + QuoteArgument(*hostFile) + L" " +
                           QuoteArgument(*hostAnswer);
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(L"Z:\\usr\\bin\\python3", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return "the validator did not start (" + std::to_string(::GetLastError()) + ")";
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    if (!WaitFor([&] { return ::GetFileAttributesW(answer.c_str()) != INVALID_FILE_ATTRIBUTES; }, 120000))
        return "no answer from the validator: " + win::toUtf8(command);
    std::string text;
    win::ReadWholeFile(answer, text);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class Unattended : public enginetest::SampleInstallTest {
protected:
    TPackage m_pkg;
};

// An entry not attached, by its name in another case: offline on LPT1:, exit 0,
// and the log tells the install step by step.
TEST_F(Unattended, AQuietInstallOfAnEntryNotAttachedGoesOfflineAndLogsEachStep) {
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    const TRunResult run = m_pkg.Run(L"/install:\"orvandel th-80\" /quiet /log:\"" + m_pkg.Log() + L"\"");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, L"");
    const auto info = ReadPrinterInfo2(L"Orvandel TH-80");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->PortName, L"LPT1:");
    EXPECT_EQ(info->PrintProcessor, L"WinPrint");

    const std::vector<std::wstring> steps = m_pkg.LogSteps();
    const std::wstring staging = DriverStagingFolder(L"Orvandel", L"Orvandel TH-80");
    const std::wstring printUi = QuoteArgument(win::SystemDirectory() + L"\\rundll32.exe") +
                                 L" printui.dll,PrintUIEntry /if /b \"Orvandel TH-80\" /f \"" + staging +
                                 L"\\OTH80.inf\" /r \"LPT1:\" /m \"Orvandel TH-80\" /q";
    // The steps in their order; each line begins with the text given.
    const std::vector<std::wstring> expected = {
        L"Install lock taken (",  // in the private namespace, or (Wine, before Vista) under the global name
        L"Entry chosen: 1 Orvandel TH-80 (quiet).",
        L"Installed driver of the model: none; the package's: 2.1.0.0.",
        L"Older driver check: the entry requires no version.",
        L"Driver package staged and registered: " + staging + L"\\OTH80.inf",
        L"Probe: code 3758096907 (0xE000020B)",
        L"Offline install on port LPT1:.",
        L"Printer UI: " + printUi,
        L"The printer UI made the queue Orvandel TH-80.",
        L"Queue found: Orvandel TH-80.",
        L"Setting of Orvandel TH-80: sharing off.",
        L"Setting of Orvandel TH-80: port LPT1:.",
        L"Setting of Orvandel TH-80: print processor WinPrint.",
        L"Settings of Orvandel TH-80 written.",
        L"Install record written: HKLM\\SOFTWARE\\Orvandel\\Drovane\\Installed\\Orvandel TH-80.",
        L"Installed: queue Orvandel TH-80 on port LPT1:.",
        L"Question: installed Answer: OK (unattended rule).",
        L"Exit code 0.",
    };
    ASSERT_EQ(steps.size(), expected.size()) << Joined(steps);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].rfind(expected[i], 0), 0u) << steps[i];
    }
}

// Entries whose outcome differs, each with its exit code and the log line that explains it.
TEST_F(Unattended, ExitCodesOfQuietInstalls) {
    struct Case {
        const char* name;
        const wchar_t* args;
        const wchar_t* model;
        const wchar_t* inf;
        const wchar_t* refuse;  // printer UI commands that fail
        DWORD exitCode;
        const wchar_t* step;
        bool queue;
    };
    const Case cases[] = {
        {"print processor set: restart needed", L"/install:4", L"Orvandel PT-300", L"OPT300.inf", L"", 3010,
         L"Installed: queue Orvandel PT-300 on port FILE.PRN; a restart completes", true},
        {"printer UI fails", L"/install:1", L"Orvandel TH-80", L"OTH80.inf", L"/if", 1603,
         L"Install failed: code 539492353 (0x20280001)", false},
        {"registration fails", L"/install:1", L"Orvandel TH-80", nullptr, L"", 1603,
         L"Install failed: code 3758096943 (0xE000022F)", false},
    };
    spoolertest::PortCleanup ports{{L"FILE.PRN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inf)
            RegisterStaged(c.model, c.inf);
        else
            m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", L"");
        EnvSwitch refuse(L"ORV_PRINTUI_REFUSE", c.refuse);
        ::DeleteFileW(m_pkg.Log().c_str());
        const TRunResult run = m_pkg.Run(std::wstring(c.args) + L" /quiet /log:\"" + m_pkg.Log() + L"\"");
        EXPECT_EQ(run.exitCode, c.exitCode);
        const auto steps = m_pkg.LogSteps();
        EXPECT_TRUE(HasStep(steps, c.step)) << Joined(steps);
        EXPECT_TRUE(HasStep(steps, L"Exit code " + std::to_wstring(c.exitCode) + L".")) << Joined(steps);
        EXPECT_EQ(PrinterExists(c.model), c.queue);
        // All or nothing: a failed install leaves no staging folder it made.
        EXPECT_EQ(win::DirectoryExists(DriverStagingFolder(L"Orvandel", c.model)), c.queue);
        EXPECT_EQ(HasStep(steps, L"Undone: the staging folder "), !c.queue) << Joined(steps);
        spoolertest::DeleteQueue(c.model);
    }
}

// What of the printer system a failing step may touch: the model's queues,
// the default printer, the model's staging folder, the port an entry makes.
struct TSystemState {
    std::vector<std::wstring> queues;
    std::wstring defaultPrinter;
    bool staged = false;
    bool filePort = false;
};

TSystemState StateOf(const std::wstring& model) {
    TSystemState s;
    s.queues = PrintersWithPrefix(model);
    GetDefaultPrinterName(s.defaultPrinter);
    s.staged = win::DirectoryExists(DriverStagingFolder(L"Orvandel", model));
    s.filePort = PortExists(L"FILE.PRN");
    return s;
}

// The files of a driver folder in the order the system lists them.
std::vector<std::wstring> ListedFiles(const std::wstring& folder) {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW fd;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.emplace_back(fd.cFileName);
    } while (::FindNextFileW(find, &fd));
    ::FindClose(find);
    return files;
}

// Each step that changes or reads the printer system fails once, through the
// stand-ins: a quiet install ends in 0 or 3010 only with its queue there and
// every setting held, and a failed one leaves the printer system as it found
// it (what the install made is taken back; what was there stays).
TEST_F(Unattended, EachFailingStepEndsTrueAndLeavesThePrinterSystemAsItWas) {
    spoolertest::QueueCleanup queues;
    const std::wstring before = queues.Add(spoolertest::UniqueName(L"Orvandel matrix default"));
    spoolertest::PortCleanup ports{{L"FILE.PRN"}};
    const std::wstring driverDir = m_pkg.Folder() + L"\\Drivers\\OPT200";
    const std::vector<std::wstring> files = ListedFiles(driverDir);
    const auto inf = std::find(files.begin(), files.end(), L"OPT200.inf");
    ASSERT_NE(inf, files.end());

    struct Row {
        std::string name;
        const wchar_t* entry;  // /install:<entry>
        std::vector<std::pair<const wchar_t*, std::wstring>> switches;
        std::wstring locked;   // a file of the driver folder that cannot be read
        bool olderQueue;       // an older driver's queue of the model is there first
        DWORD exitCode;
        const wchar_t* step;   // the log line that says why
    };
    const std::wstring nothing;
    std::vector<Row> rows = {
        {"nothing fails", L"0", {}, nothing, false, 3010, L"Installed: queue Orvandel PT-200 on port LPT1:"},
        {"the older queue cannot be deleted", L"0", {{L"ORV_PRINTUI_REFUSE", L"/dl"}}, nothing, true, 1603,
         L"Older driver not removed: code 3."},
        {"the older driver stays in use", L"0", {{L"ORV_PRINTUI_REFUSE", L"/dd"}}, nothing, true, 3010,
         L"Older driver not removed: code 4."},
        {"the registration of the INF fails", L"0", {{L"ORV_FIXTURE_REGISTERED_INF", L""}}, nothing, false, 1603,
         L"Install failed: code 3758096943"},
        {"the probe fails", L"0", {{L"ORV_FIXTURE_PROBE_RESULT", L"87"}}, nothing, false, 3010, L"Probe: code 87 "},
        {"the printer UI makes no queue", L"0", {{L"ORV_PRINTUI_REFUSE", L"/if"}}, nothing, false, 1603,
         L"The printer UI made no queue"},
        {"the printer UI makes two queues", L"0", {{L"ORV_PRINTUI_EXTRA_QUEUE", L"Orvandel PT-200 (Copy 1)"}}, nothing,
         false, 1603, L"The printer UI made no queue"},
        {"the queue's settings are refused", L"0", {{L"ORV_STANDIN_FAULTS", L"SetPrinter"}}, nothing, false, 1603,
         L"Installed: queue Orvandel PT-200 on port LPT1:, but not all of its settings were applied"},
        {"the default printer is refused", L"0", {{L"ORV_STANDIN_FAULTS", L"SetDefaultPrinter"}}, nothing, false, 1603,
         L"Installed: queue Orvandel PT-200 on port LPT1:, but not all of its settings were applied"},
        {"the settings of a queue on a port made for it are refused", L"4", {{L"ORV_STANDIN_FAULTS", L"SetPrinter"}},
         nothing, false, 1603, L"Undone: the port FILE.PRN deleted."},
        {"the follow-up is not opened (quiet)", L"3", {}, nothing, false, 0, L"Follow-up not opened"},
    };
    // The 32-bit installer on 64-bit Windows probes and installs through the bridge.
    if (sizeof(void*) == 4 && testenv::On64BitWindows()) {
        rows.push_back({"the bridge ends without a report", L"0",
                        {{L"ORV_FIXTURE_PROBE_RESULT", L"259"}, {L"ORV_FIXTURE_INSTALL_RESULT", L"exit"}}, nothing, false,
                        1603, L"The bridge ended without reporting."});
        rows.push_back({"the bridge's probe hangs", L"0",
                        {{L"ORV_FIXTURE_PROBE_RESULT", L"hang"}, {L"ORV_STANDIN_PROBE_LIMIT_MS", L"3000"}}, nothing, false,
                        1603, L"The bridge's probe did not end within 3 s and was ended."});
        rows.push_back({"the bridge does not start: offline", L"0", {{L"ORV_STANDIN_FAULTS", L"StartBridge"}}, nothing,
                        false, 3010, L"Offline install on port LPT1:."});
    }
    if (inf != files.begin())
        rows.push_back({"the staging copy fails before the INF", L"0", {}, files.front(), false, 1603, L"The install stopped: "});
    if (inf + 1 != files.end())
        rows.push_back({"the staging copy fails after the INF", L"0", {}, files.back(), false, 1603, L"The install stopped: "});

    ASSERT_GE(rows.size(), 12u) << "the INF is the driver folder's only file";
    const std::map<std::wstring, std::pair<std::wstring, std::wstring>> models = {
        {L"0", {L"Orvandel PT-200", L"OPT200.inf"}}, {L"3", {L"Orvandel TH-58", L"OTH58.inf"}},
        {L"4", {L"Orvandel PT-300", L"OPT300.inf"}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& [model, infName] = models.at(row.entry);
        for (const std::wstring& q : PrintersWithPrefix(model)) spoolertest::DeleteQueue(q);
        win::DeleteTree(DriverStagingFolder(L"Orvandel", model));
        DeleteLocalPort(L"FILE.PRN");
        if (row.olderQueue) {
            enginetest::TDriverPackage older(model, "1.0.0.3");
            ASSERT_EQ(UIAddPrinter({older.Model(), older.Inf(), L"LPT1:"}).Code, 0u);
        }
        ASSERT_TRUE(SetDefaultPrinterName(before));
        RegisterStaged(model, infName);
        std::list<EnvSwitch> switches;
        for (const auto& [name, value] : row.switches) switches.emplace_back(name, value);
        const TSystemState was = StateOf(model);
        win::FileHandle locked;
        if (!row.locked.empty()) {
            locked.reset(::CreateFileW((driverDir + L"\\" + row.locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(locked);
        }

        ::DeleteFileW(m_pkg.Log().c_str());
        const TRunResult run = m_pkg.Run(L"/install:" + std::wstring(row.entry) + L" /quiet /log:\"" + m_pkg.Log() + L"\"");
        locked.reset();
        const auto steps = m_pkg.LogSteps();
        EXPECT_EQ(run.exitCode, row.exitCode) << win::toUtf8(Joined(steps));
        EXPECT_TRUE(HasStep(steps, row.step)) << win::toUtf8(row.step) << "\n" << win::toUtf8(Joined(steps));

        const TSystemState now = StateOf(model);
        if (run.exitCode == 0 || run.exitCode == 3010) {
            // A success: the queue is there with every setting the entry wants.
            ASSERT_TRUE(PrinterExists(model));
            const auto info = ReadPrinterInfo2(model);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->PortName, L"LPT1:");
            EXPECT_EQ(info->PrintProcessor, L"WinPrint");
            if (row.entry == std::wstring(L"0")) {
                EXPECT_EQ(now.defaultPrinter, model);  // the entry always sets it
            }
            EXPECT_TRUE(now.staged);
        } else {
            // A failure: as it was before, nothing added, nothing taken.
            EXPECT_EQ(now.queues, was.queues);
            EXPECT_EQ(now.defaultPrinter, was.defaultPrinter);
            EXPECT_EQ(now.staged, was.staged);
            EXPECT_EQ(now.filePort, was.filePort);
        }
    }
    for (const auto& [entry, model] : models)
        for (const std::wstring& q : PrintersWithPrefix(model.first)) spoolertest::DeleteQueue(q);
}

// An older driver of the model goes first; its files stay in use, so the
// quiet install goes on without a restart and asks for one by its exit code.
TEST_F(Unattended, AnOlderDriverInUseIsReportedAsARestartNeeded) {
    enginetest::TDriverPackage older(L"Orvandel PT-200", "1.0.0.3");
    ASSERT_EQ(UIAddPrinter({older.Model(), older.Inf(), L"LPT1:"}).Code, 0u);
    RegisterStaged(L"Orvandel PT-200", L"OPT200.inf");
    EnvSwitch refuse(L"ORV_PRINTUI_REFUSE", L"/dd");  // the driver cannot be deleted
    const TRunResult run = m_pkg.Run(L"/install:0 /quiet /log:\"" + m_pkg.Log() + L"\"");
    EXPECT_EQ(run.exitCode, 3010u);
    const auto steps = m_pkg.LogSteps();
    for (const wchar_t* step : {L"Older driver check: the installed driver of Orvandel PT-200 is older than 1.0.0.5",
                                L"Question: remove the older driver first? Answer: Yes (unattended rule).",
                                L"Older driver not removed: code 4.",
                                L"Question: restart Windows now? Answer: No (unattended rule).",
                                L"Installed: queue Orvandel PT-200 on port LPT1:", L"Exit code 3010."})
        EXPECT_TRUE(HasStep(steps, step)) << win::toUtf8(step) << "\n" << win::toUtf8(Joined(steps));
    EXPECT_TRUE(PrinterExists(L"Orvandel PT-200"));
}

TEST_F(Unattended, TheAdministratorsPortIsTheQueuesPort) {
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    const std::wstring port = L"ORVADMIN" + std::to_wstring(::GetCurrentProcessId() % 1000) + L".PRN";
    ASSERT_TRUE(AddLocalPort(port) || PortExists(port));
    spoolertest::PortCleanup ports{{port}};
    // TH-80's own DefaultPort is LPT1:; the switch wins.
    EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet /port:" + port).exitCode, 0u);
    EXPECT_EQ(GetPrinterPort(L"Orvandel TH-80"), port);
    spoolertest::DeleteQueue(L"Orvandel TH-80");

    // A port that does not exist is refused before anything changes.
    EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet /port:NOSUCHPORT9:").exitCode, 87u);
    EXPECT_FALSE(PrinterExists(L"Orvandel TH-80"));
}

TEST_F(Unattended, RemovalDeletesTheQueueWithItsDriver) {
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    ASSERT_EQ(m_pkg.Run(L"/install:1 /quiet").exitCode, 0u);
    ASSERT_TRUE(PrinterExists(L"Orvandel TH-80"));
    EXPECT_EQ(m_pkg.Run(L"/remove:\"Orvandel TH-80\" /log:\"" + m_pkg.Log() + L"\"").exitCode, 0u);
    EXPECT_FALSE(PrinterExists(L"Orvandel TH-80"));
    EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"Exit code 0.")) << Joined(m_pkg.LogSteps());

    // Nothing to delete, and a queue the printer UI will not delete.
    EXPECT_EQ(m_pkg.Run(L"/remove:\"Orvandel TH-80\"").exitCode, 1603u);
    ASSERT_EQ(m_pkg.Run(L"/install:1 /quiet").exitCode, 0u);
    {
        EnvSwitch refuse(L"ORV_PRINTUI_REFUSE", L"/dl");
        ::DeleteFileW(m_pkg.Log().c_str());
        EXPECT_EQ(m_pkg.Run(L"/remove:\"Orvandel TH-80\" /log:\"" + m_pkg.Log() + L"\"").exitCode, 1603u);
        EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"The queue was not deleted (code 3).")) << Joined(m_pkg.LogSteps());
        EXPECT_TRUE(PrinterExists(L"Orvandel TH-80"));
    }

    // A queue whose name has a double quote is reported and left as it is:
    // the printer UI is never handed that name.
    const std::wstring quoted = L"Orvandel \"TH\" /n \"Orvandel TH-80";
    enginetest::SpoolerCleanup cleanup;
    cleanup.queues.push_back(quoted);
    ASSERT_TRUE(AddPrinterQueue(GetPrinterDriverName(L"Orvandel TH-80"), quoted));
    const enginetest::TPrintUiCalls calls;
    ::DeleteFileW(m_pkg.Log().c_str());
    EXPECT_EQ(m_pkg.Run(QuoteArgument(L"/remove:" + quoted) + L" /quiet /log:\"" + m_pkg.Log() + L"\"").exitCode, 1603u);
    EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"The queue was not deleted (code 5).")) << Joined(m_pkg.LogSteps());
    EXPECT_EQ(calls.Lines(), std::vector<std::wstring>{});
    EXPECT_TRUE(PrinterExists(quoted));
    EXPECT_TRUE(PrinterExists(L"Orvandel TH-80"));
}

// Files below a folder, counted through every level.
size_t FilesBelow(const std::wstring& folder) {
    size_t count = 0;
    WIN32_FIND_DATAW fd;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        count += (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 + FilesBelow(folder + L"\\" + name) : 1;
    } while (::FindNextFileW(find, &fd));
    ::FindClose(find);
    return count;
}

// Thirty quiet install-and-remove cycles of one entry in one prefix: each
// install ends 0, each removal 0, and each cycle leaves the printer system
// as it found it, with nothing growing from cycle to cycle.
TEST_F(Unattended, ThirtyInstallAndRemoveCyclesLeaveNothingBehind) {
    if (sizeof(void*) != 8) GTEST_SKIP() << "the soak runs in one prefix: the 64-bit build's";
    const std::wstring model = L"Orvandel TH-80";
    spoolertest::QueueCleanup queues;
    const std::wstring before = queues.Add(spoolertest::UniqueName(L"Orvandel soak default"));
    ASSERT_TRUE(SetDefaultPrinterName(before));
    RegisterStaged(model, L"OTH80.inf");
    const std::wstring staging = DriverStagingFolder(L"Orvandel", model);
    const std::wstring workspaces = WorkspaceRoot(m_pkg.Temp());
    std::optional<size_t> stagedFiles, workspaceFiles;
    const ULONGLONG start = ::GetTickCount64();
    for (int cycle = 1; cycle <= 30; ++cycle) {
        SCOPED_TRACE(cycle);
        ::DeleteFileW(m_pkg.Log().c_str());
        ASSERT_EQ(m_pkg.Run(L"/install:1 /quiet /log:\"" + m_pkg.Log() + L"\"").exitCode, 0u) << Joined(m_pkg.LogSteps());
        ASSERT_TRUE(PrinterExists(model));
        ASSERT_EQ(m_pkg.Run(L"/remove:\"" + model + L"\" /quiet /log:\"" + m_pkg.Log() + L"\"").exitCode, 0u)
            << Joined(m_pkg.LogSteps());

        EXPECT_TRUE(PrintersWithPrefix(model).empty());
        EXPECT_FALSE(PrinterDriverExists(model));
        std::wstring now;
        GetDefaultPrinterName(now);
        EXPECT_EQ(now, before);
        // The staged package stays for the next install (the removal leaves it), the same each time.
        const size_t staged = FilesBelow(staging), work = FilesBelow(workspaces);
        if (!stagedFiles) stagedFiles = staged, workspaceFiles = work;
        EXPECT_EQ(staged, *stagedFiles);
        EXPECT_EQ(work, *workspaceFiles) << "the installer's workspaces grow";
        if (HasFailure()) break;
    }
    std::printf("soak: 30 install-and-remove cycles in %.1f s; %zu staged files, %zu files in the workspaces\n",
                (::GetTickCount64() - start) / 1000.0, stagedFiles.value_or(0), workspaceFiles.value_or(0));
}

TEST_F(Unattended, AnotherInstallRunningIsReported) {
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    const InstallTurn turn;
    TInstallMutex other;  // as another installer holds it
    ASSERT_EQ(other.TryAcquire(), TInstallMutex::TState::Held);
    EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet /log:\"" + m_pkg.Log() + L"\"").exitCode, 1618u);
    EXPECT_EQ(m_pkg.Run(L"/remove:\"Orvandel TH-80\" /quiet").exitCode, 1618u);
    EXPECT_FALSE(PrinterExists(L"Orvandel TH-80"));
    EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"Another install of this package is running.")) << Joined(m_pkg.LogSteps());
    other.Release();
    EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet").exitCode, 0u);
}

// An installer ended while it holds the install lock leaves it abandoned
// (another program still has it open, else the system drops it): the next
// install takes it over and says so, as it would after a crash.
TEST_F(Unattended, ALockLeftByAnInstallerThatWasEndedIsTakenOver) {
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    const InstallTurn turn;
    TInstallMutex observer;
    {
        // Without /quiet the outcome is shown in a box while the lock is still held.
        SetupRun holder(m_pkg.Exe(), L"/install:1", m_pkg.Folder(), m_pkg.Temp());
        ASSERT_TRUE(holder.Started());
        const auto box = WaitForBox(holder.ProcessId(), 60000);
        ASSERT_TRUE(box);
        ASSERT_EQ(observer.TryAcquire(), TInstallMutex::TState::Busy);  // and keeps it open
        ::TerminateProcess(holder.Process(), 1);
        ASSERT_EQ(::WaitForSingleObject(holder.Process(), 10000), WAIT_OBJECT_0);
    }
    spoolertest::DeleteQueue(L"Orvandel TH-80");
    EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet /log:\"" + m_pkg.Log() + L"\"").exitCode, 0u);
    EXPECT_TRUE(PrinterExists(L"Orvandel TH-80"));
    EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"The install that held the lock before ended without letting it go"))
        << Joined(m_pkg.LogSteps());
}

TEST_F(Unattended, BadSwitchesAndTheUsage) {
    struct Case {
        const wchar_t* args;
        DWORD exitCode;
        const wchar_t* says;
        bool usage;  // the usage follows
    };
    const Case cases[] = {
        {L"/?", 0, L"Usage: setup.exe [EN|SC|TC] [MANAGER] [switches]", true},
        {L"EN /frobnicate", 87, L"Unknown switch /frobnicate.", true},
        {L"/install:1 /port:LPT1:\\\"x /quiet", 87, L"The port name \"LPT1:\"x\" cannot be used.", true},
        {L"/install:99 /quiet", 87, L"Setup.Ini has no entry \"99\". Its entries: 0 Orvandel PT-200, 1 Orvandel TH-80", false},
        {L"/quiet", 87, L"Nothing to do", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << win::toUtf8(c.args));
        ::DeleteFileW(m_pkg.Log().c_str());
        const TRunResult run = m_pkg.Run(std::wstring(c.args) + L" /log:\"" + m_pkg.Log() + L"\"");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.says), std::wstring::npos) << win::toUtf8(run.output);
        if (c.exitCode == 87) {
            EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"Exit code 87.")) << Joined(m_pkg.LogSteps());
        }
        EXPECT_EQ(run.output.find(L"/install:<entry>") != std::wstring::npos, c.usage) << win::toUtf8(run.output);
    }
    EXPECT_FALSE(PrinterExists(L"Orvandel TH-80"));
}

// The listing parsed back and compared with what the spooler itself says.
TEST_F(Unattended, TheListingDescribesTheSpoolerAndTheEntries) {
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    ASSERT_EQ(m_pkg.Run(L"/install:1 /quiet").exitCode, 0u);
    // Other test programs share this spooler: what stands before and after
    // the listing must be in it as it is, what stands at neither time must not.
    auto snapshot = [] {
        std::map<std::string, std::string> queues;  // queue -> port
        for (const auto& name : EnumPrinterNames()) queues[win::toUtf8(name)] = win::toUtf8(GetPrinterPort(name));
        return queues;
    };
    const bool pt200DriverBefore = PrinterDriverExists(L"Orvandel PT-200");
    const auto before = snapshot();
    const TRunResult run = m_pkg.Run(L"EN /list");
    const auto after = snapshot();
    const bool pt200Driver = pt200DriverBefore || PrinterDriverExists(L"Orvandel PT-200");
    ASSERT_EQ(run.exitCode, 0u);
    // Only the JSON on the standard output (and nothing on the standard error, which goes to the same pipe).
    const auto listing = nlohmann::json::parse(win::toUtf8(run.output), nullptr, false);
    ASSERT_FALSE(listing.is_discarded()) << win::toUtf8(run.output);
    EXPECT_EQ(listing.at("schemaVersion"), 1);
    EXPECT_EQ(SchemaFaults(win::toUtf8(run.output), m_pkg.Temp()), "valid");
    // The schema holds the fields to their names: one renamed is a fault, so it needs a new schema version.
    auto renamed = listing;
    renamed["queues"][0]["portName"] = renamed["queues"][0]["port"];
    renamed["queues"][0].erase("port");
    const std::string fault = SchemaFaults(renamed.dump(), m_pkg.Temp());
    EXPECT_NE(fault.find("queues/0: 'port' is a required property"), std::string::npos) << fault;
    EXPECT_NE(fault.find("'portName' was unexpected"), std::string::npos) << fault;

    std::map<std::string, std::string> listed;
    std::wstring defaultPrinter;
    GetDefaultPrinterName(defaultPrinter);
    for (const auto& q : listing.at("queues")) {
        listed[q.at("name").get<std::string>()] = q.at("port").get<std::string>();
        EXPECT_EQ(q.at("default").get<bool>(), q.at("name").get<std::string>() == win::toUtf8(defaultPrinter));
    }
    for (const auto& [name, port] : before) {
        const auto later = after.find(name);
        if (later == after.end() || later->second != port) continue;  // changed meanwhile
        ASSERT_TRUE(listed.count(name)) << name;
        EXPECT_EQ(listed[name], port) << name;
    }
    for (const auto& [name, port] : listed) EXPECT_TRUE(before.count(name) || after.count(name)) << name;
    const auto th80 = std::find_if(listing.at("queues").begin(), listing.at("queues").end(),
                                   [](const auto& q) { return q.at("name") == "Orvandel TH-80"; });
    ASSERT_NE(th80, listing.at("queues").end());
    EXPECT_EQ(th80->at("driver"), "Orvandel TH-80");
    EXPECT_EQ(th80->at("processor"), "WinPrint");
    EXPECT_EQ(th80->at("shared"), false);
    EXPECT_EQ(th80->at("offline"), false);

    bool lpt1 = false, driver = false;
    for (const auto& p : listing.at("ports")) lpt1 = lpt1 || p.at("name") == "LPT1:";
    for (const auto& d : listing.at("drivers")) driver = driver || d.at("name") == "Orvandel TH-80";
    EXPECT_TRUE(lpt1);
    EXPECT_TRUE(driver);

    // Entries in Setup.Ini's order with their state against the package.
    const auto& entries = listing.at("entries");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].at("name"), "Orvandel TH-80");
    EXPECT_EQ(entries[1].at("state"), "same") << entries[1].dump();
    EXPECT_EQ(entries[0].at("name"), "Orvandel PT-200");
    if (!pt200Driver) {
        EXPECT_EQ(entries[0].at("state"), "not installed");
    }

    // To a file the switch names: the same listing.
    const std::wstring file = m_pkg.Temp() + L"\\printers.json";
    ASSERT_EQ(m_pkg.Run(L"/list:\"" + file + L"\"").exitCode, 0u);
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(file, bytes));
    const auto fromFile = nlohmann::json::parse(bytes, nullptr, false);
    ASSERT_FALSE(fromFile.is_discarded());
    EXPECT_EQ(fromFile.at("entries"), entries);
    EXPECT_EQ(SchemaFaults(bytes, m_pkg.Temp()), "valid");
    // A name that opens a device is no file for the listing.
    const TRunResult device = m_pkg.Run(L"/list:NUL");
    EXPECT_EQ(device.exitCode, 87u);
    EXPECT_NE(device.output.find(L"The listing cannot be written to NUL: it names a device or a pipe, not a file."),
              std::wstring::npos)
        << win::toUtf8(device.output);
}

// An install asked for again changes nothing but the settings that differ;
// /reinstall installs once more; the detection and the install record
// follow what the printer system holds.
TEST_F(Unattended, AnInstallRunTwiceKeepsOneQueueAndDetectionReadsIt) {
    const std::wstring model = L"Orvandel TH-80";
    RegisterStaged(model, L"OTH80.inf");
    const std::set<std::wstring> packageFiles = ListFolder(m_pkg.Folder());

    // Nothing installed: detection says so and writes nothing anywhere.
    TRunResult detect = m_pkg.Run(L"/detect:1");
    EXPECT_EQ(detect.exitCode, 1u);
    EXPECT_EQ(detect.output, L"not installed\r\n");
    EXPECT_EQ(ListFolder(m_pkg.Temp()), std::set<std::wstring>{}) << "a workspace or a log was made";
    EXPECT_EQ(ListFolder(m_pkg.Folder()), packageFiles);

    ASSERT_EQ(m_pkg.Run(L"/install:1 /quiet").exitCode, 0u);
    detect = m_pkg.Run(L"/detect:\"orvandel th-80\"");
    EXPECT_EQ(detect.exitCode, 0u);
    const std::wstring installedLine = L"installed " + model + L" ";
    ASSERT_EQ(detect.output.rfind(installedLine, 0), 0u) << win::toUtf8(detect.output);
    const std::wstring version = detect.output.substr(installedLine.size(), detect.output.size() - installedLine.size() - 2);
    EXPECT_FALSE(version.empty());
    auto record = InstallRecordOf(model);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Queue, model);
    EXPECT_EQ(record->Port, L"LPT1:");
    EXPECT_EQ(record->DriverVersion, version);
    EXPECT_EQ(record->InstalledAt.size(), 20u) << win::toUtf8(record->InstalledAt);  // YYYY-MM-DDThh:mm:ssZ

    // Again, with a setting changed since: one queue, nothing staged or run, the setting back.
    ASSERT_TRUE(SetPrinterPort(model, L"FILE:"));
    {
        const enginetest::TPrintUiCalls calls;
        ::DeleteFileW(m_pkg.Log().c_str());
        EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet /log:\"" + m_pkg.Log() + L"\"").exitCode, 0u);
        const auto steps = m_pkg.LogSteps();
        EXPECT_TRUE(HasStep(steps, L"already installed: " + model)) << Joined(steps);
        EXPECT_TRUE(HasStep(steps, L"Setting differs: port LPT1: (the queue's: FILE:).")) << Joined(steps);
        EXPECT_FALSE(HasStep(steps, L"Driver package staged")) << Joined(steps);
        EXPECT_EQ(calls.Lines(), std::vector<std::wstring>{});
        EXPECT_EQ(PrintersWithPrefix(model), std::vector<std::wstring>{model});
        EXPECT_EQ(GetPrinterPort(model), L"LPT1:");
    }
    // And once more: nothing differs, nothing is written.
    ::DeleteFileW(m_pkg.Log().c_str());
    EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet /log:\"" + m_pkg.Log() + L"\"").exitCode, 0u);
    EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"The queue " + model + L" has the entry's settings: nothing changed."))
        << Joined(m_pkg.LogSteps());
    EXPECT_FALSE(HasStep(m_pkg.LogSteps(), L"Settings of " + model + L" written.")) << Joined(m_pkg.LogSteps());

    // /reinstall installs a second queue, and the record names it.
    EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet /reinstall").exitCode, 0u);
    const std::vector<std::wstring> queues = PrintersWithPrefix(model);
    ASSERT_EQ(queues.size(), 2u);
    record = InstallRecordOf(model);
    ASSERT_TRUE(record);
    EXPECT_NE(record->Queue, model);
    EXPECT_NE(std::find(queues.begin(), queues.end(), record->Queue), queues.end()) << win::toUtf8(record->Queue);

    // Removing the recorded queue deletes the record; the other queue still counts as installed.
    EXPECT_EQ(m_pkg.Run(QuoteArgument(L"/remove:" + record->Queue) + L" /quiet").exitCode, 0u);
    EXPECT_FALSE(InstallRecordOf(model));
    EXPECT_EQ(m_pkg.Run(L"/detect:1").exitCode, 0u);
}

TEST_F(Unattended, DetectionTellsAnOlderDriverAndAnUnknownEntry) {
    enginetest::TDriverPackage older(L"Orvandel PT-200", "1.0.0.3");
    ASSERT_EQ(UIAddPrinter({older.Model(), older.Inf(), L"LPT1:"}).Code, 0u);
    const TRunResult run = m_pkg.Run(L"/detect:0");
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.output, L"older 1.0.0.3\r\n");
    const TRunResult none = m_pkg.Run(L"/detect:9");
    EXPECT_EQ(none.exitCode, 87u);
    EXPECT_NE(none.output.find(L"Setup.Ini has no entry \"9\""), std::wstring::npos) << win::toUtf8(none.output);
    EXPECT_EQ(ListFolder(m_pkg.Temp()), std::set<std::wstring>{});
}

// A network printer named on the command line gets a raw TCP/IP port (made,
// or one that prints there already), and only a real host name or address
// is taken.
TEST_F(Unattended, NetworkPrintersGetARawTcpIpPort) {
    const std::wstring model = L"Orvandel TH-80";
    RegisterStaged(model, L"OTH80.inf");
    const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
    const std::wstring host = L"prn" + pid + L".example.com", made = L"IP_" + host + L"_9101";
    const std::wstring existing = L"ORVNET" + pid, address = L"10.9." + std::to_wstring(::GetCurrentProcessId() % 250) + L".7";
    spoolertest::TcpPortCleanup tcp{{made, existing, L"IP_" + address}};

    // A failed install takes back the port it made.
    {
        EnvSwitch refuse(L"ORV_PRINTUI_REFUSE", L"/if");
        EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet /port:tcp:" + host + L":9101").exitCode, 1603u);
        EXPECT_FALSE(PortExists(made));
    }
    ::DeleteFileW(m_pkg.Log().c_str());
    ASSERT_EQ(m_pkg.Run(L"/install:1 /quiet /port:TCP:" + host + L":9101 /log:\"" + m_pkg.Log() + L"\"").exitCode, 0u);
    EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"Network port made: " + made + L" (" + host + L":9101).")) << Joined(m_pkg.LogSteps());
    EXPECT_EQ(GetPrinterPort(model), made);
    const auto settings = spoolertest::TcpPortRecord(made);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->hostName, host);
    EXPECT_EQ(settings->portNumber, 9101u);
    EXPECT_EQ(settings->protocol, 1u);
    EXPECT_EQ(settings->snmpEnabled, 0u);

    // The listing shows where the port prints, and stays within its schema.
    const TRunResult list = m_pkg.Run(L"/list");
    ASSERT_EQ(list.exitCode, 0u);
    EXPECT_EQ(SchemaFaults(win::toUtf8(list.output), m_pkg.Temp()), "valid");
    const auto listing = nlohmann::json::parse(win::toUtf8(list.output), nullptr, false);
    ASSERT_FALSE(listing.is_discarded());
    const auto port = std::find_if(listing.at("ports").begin(), listing.at("ports").end(),
                                   [&](const auto& p) { return p.at("name") == win::toUtf8(made); });
    ASSERT_NE(port, listing.at("ports").end());
    EXPECT_EQ(port->at("tcp"), (nlohmann::json{{"host", win::toUtf8(host)}, {"number", 9101}}));
    spoolertest::DeleteQueue(model);

    // A port that prints to the same printer already is used, whatever its name.
    ASSERT_TRUE(AddTcpIpPort(existing, address));
    ::DeleteFileW(m_pkg.Log().c_str());
    ASSERT_EQ(m_pkg.Run(L"/install:1 /quiet /port:tcp:" + address + L" /log:\"" + m_pkg.Log() + L"\"").exitCode, 0u);
    EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"Network port reused: " + existing)) << Joined(m_pkg.LogSteps());
    EXPECT_EQ(GetPrinterPort(model), existing);
    EXPECT_FALSE(PortExists(L"IP_" + address));
    spoolertest::DeleteQueue(model);

    // Hosts that are none are refused before anything is made.
    auto tcpPorts = [] {
        std::set<std::wstring> names;
        for (const auto& p : TcpIpPorts()) names.insert(p.Name);
        return names;
    };
    const std::set<std::wstring> ports = tcpPorts();
    for (const wchar_t* bad : {L"bad_host", L"10.0.0.256", L"10.0.0", L"printer.example.com:0", L"printer.example.com:70000",
                               L"-printer.example.com", L"\"a b\"", L"printer..example.com", L"[fe80::1]:9100"}) {
        SCOPED_TRACE(win::toUtf8(bad));
        ::DeleteFileW(m_pkg.Log().c_str());
        const TRunResult run = m_pkg.Run(L"/install:1 /quiet /port:tcp:" + std::wstring(bad) + L" /log:\"" + m_pkg.Log() + L"\"");
        EXPECT_EQ(run.exitCode, 87u);
        EXPECT_NE(run.output.find(L"is not a host name or an IPv4 address"), std::wstring::npos) << win::toUtf8(run.output);
    }
    EXPECT_EQ(tcpPorts(), ports);
    EXPECT_FALSE(PrinterExists(model));
}

// The registry below a key, every value with its type and bytes, for
// comparing before and after.
void DumpKey(HKEY root, const std::wstring& path, REGSAM view, std::string& out) {
    win::RegKey key = win::OpenRegKey(root, path, KEY_READ | view);
    if (!key) return;
    out += "key " + win::toUtf8(path) + "\n";
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512, type = 0, size = 0;
        if (::RegEnumValueW(key.get(), i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size);
        nameLength = 512;
        ::RegEnumValueW(key.get(), i, name, &nameLength, nullptr, &type, data.data(), &size);
        out += "  " + win::toUtf8(std::wstring(name, nameLength)) + " " + std::to_string(type) + " " +
               std::string(data.begin(), data.begin() + size) + "\n";
    }
    for (const auto& sub : win::RegSubkeyNames(key.get())) DumpKey(root, path + L"\\" + sub, view, out);
}

// Files below a folder with their sizes and times.
void DumpFolder(const std::wstring& folder, std::string& out) {
    WIN32_FIND_DATAW fd;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        out += "file " + win::toUtf8(folder + L"\\" + name) + " " + std::to_string(fd.nFileSizeLow) + " " +
               std::to_string(fd.ftLastWriteTime.dwLowDateTime) + "\n";
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) DumpFolder(folder + L"\\" + name, out);
    } while (::FindNextFileW(find, &fd));
    ::FindClose(find);
}

// A queue's devmode as it counts: the names' fields end at their
// terminator (the spooler hands back whatever followed it before).
std::string DevModeText(std::vector<BYTE> devMode) {
    const auto clearAfterName = [&](size_t offset, size_t chars) {
        if (devMode.size() < offset + chars * sizeof(wchar_t)) return;
        auto* name = reinterpret_cast<wchar_t*>(devMode.data() + offset);
        const size_t length = wcsnlen(name, chars);
        std::fill(name + length, name + chars, L'\0');
    };
    clearAfterName(offsetof(DEVMODEW, dmDeviceName), CCHDEVICENAME);
    clearAfterName(offsetof(DEVMODEW, dmFormName), CCHFORMNAME);
    return std::string(devMode.begin(), devMode.end());
}

// What an install or a removal of the sample's models can change: their
// queues with their settings, their drivers and staging folders, the
// default printer, the TCP/IP ports, the maker's uninstall entries and the
// install records (in both registry views).
std::string PrinterSystemSnapshot(const std::vector<std::wstring>& models) {
    std::string out;
    for (const auto& model : models) {
        for (const auto& queue : PrintersWithPrefix(model)) {
            const auto info = ReadPrinterInfo2(queue);
            out += "queue " + win::toUtf8(queue);
            if (info)
                out += " port=" + win::toUtf8(info->PortName) + " driver=" + win::toUtf8(info->DriverName) + " processor=" +
                       win::toUtf8(info->PrintProcessor) + " attributes=" + std::to_string(info->Attributes) + " share=" +
                       win::toUtf8(info->ShareName) + " devmode=" + DevModeText(info->DevMode);
            out += "\n";
        }
        out += "driver " + win::toUtf8(model) + (PrinterDriverExists(model) ? " installed\n" : " absent\n");
        DumpFolder(DriverStagingFolder(L"Orvandel", model), out);
    }
    std::wstring defaultPrinter;
    GetDefaultPrinterName(defaultPrinter);
    out += "default " + win::toUtf8(defaultPrinter) + "\n";
    for (const auto& port : TcpIpPorts())
        out += "tcp " + win::toUtf8(port.Name) + " " + win::toUtf8(port.Host) + " " + std::to_string(port.Number) + "\n";
    for (const REGSAM view : {REGSAM{KEY_WOW64_64KEY}, REGSAM{KEY_WOW64_32KEY}}) {
        DumpKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Orvandel", view, out);
        const std::wstring uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
        if (win::RegKey key = win::OpenRegKey(HKEY_LOCAL_MACHINE, uninstall, KEY_READ | view))
            for (const auto& sub : win::RegSubkeyNames(key.get()))
                if (sub.find(L"Orvandel") != std::wstring::npos) DumpKey(HKEY_LOCAL_MACHINE, uninstall + L"\\" + sub, view, out);
    }
    return out;
}

// /whatif tells each step an install or a removal would take, and the
// printer system, the staging folders and the registry stay as they were.
TEST_F(Unattended, WhatIfTellsThePlanAndChangesNothing) {
    const std::vector<std::wstring> models(std::begin(kModels), std::end(kModels));
    const std::wstring model = L"Orvandel TH-80";
    RegisterStaged(model, L"OTH80.inf");
    const std::wstring staging = DriverStagingFolder(L"Orvandel", model);
    const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
    const std::wstring record = L"Install record: HKLM\\SOFTWARE\\Orvandel\\Drovane\\Installed\\";
    const enginetest::TPrintUiCalls calls;
    // A TH-58 attached at a USB port of its own, without a queue.
    const std::wstring usb = L"USB" + std::to_wstring(100 + ::GetCurrentProcessId() % 800);
    ASSERT_TRUE(AddLocalPort(usb) || PortExists(usb));
    spoolertest::PortCleanup usbPorts{{usb}};
    TempFolder lists;
    setuptest::WriteText(lists.Path() + L"\\usb.txt",
                         enginetest::Narrow(usb) + "\tMFG:Orvandel;MDL:TH-58;DES:Orvandel TH-58 Receipt Printer;CMD:ESC;\r\n");
    EnvSwitch attached(L"ORV_DERER_LIST", lists.Path() + L"\\usb.txt");
    struct Case {
        std::string name;
        std::wstring args;
        DWORD exitCode;
        std::vector<std::wstring> plan;  // the lines, each beginning with the text given
        std::function<void()> before;    // what the printer system holds first
    };
    const std::vector<Case> cases = {
        {"a printer not installed yet", L"/install:1 /quiet", 0,
         {L"Entry: " + model + L".", L"Installed driver of the model: none; the package's: 2.1.0.0.",
          L"Older driver: the entry requires no version.", L"Staging: the driver folder would be copied to " + staging + L".",
          L"Registration: " + staging + L"\\OTH80.inf would be registered", L"Probe: no USB printer of the model",
          L"Offline install: the system printer UI would make the queue " + model + L" on port LPT1: from " + staging,
          L"Setting: port LPT1:.", L"Setting: sharing off.", L"Setting: print processor WinPrint.", record + model},
         [] {}},
        {"installed, with a setting changed since", L"/install:1", 0,
         {L"Entry: " + model + L".", L"Already installed: " + model + L" (driver 2.1.0.0, the package's 2.1.0.0)",
          L"Setting would change: port LPT1: (the queue's: FILE:).", record + model + L" would be written."},
         [&] {
             ASSERT_EQ(m_pkg.Run(L"/install:1 /quiet").exitCode, 0u);
             ASSERT_TRUE(SetPrinterPort(model, L"FILE:"));
         }},
        {"installed, on a network printer", L"/install:1 /port:tcp:whatif" + pid + L".example.com", 0,
         {L"Entry: " + model + L".",
          L"Network port: IP_whatif" + pid + L".example.com to whatif" + pid + L".example.com:9100 would be made",
          L"Already installed: " + model,
          L"Setting would change: port IP_whatif" + pid + L".example.com (the queue's: FILE:).", record + model},
         [] {}},
        {"installed again by /reinstall", L"/install:1 /reinstall /quiet", 0,
         {L"Entry: " + model + L".", L"Installed driver of the model: 2.1.0.0 (same)", L"Older driver: the entry requires no version.",
          L"Staging: the staged copy in " + staging + L" is the package's version; nothing would be copied."},
         [] {}},
        {"the queue removed with its driver", L"/remove:\"" + model + L"\"", 0,
         {L"Queue: " + model + L" would be set offline and deleted", L"Driver: " + model + L" would be deleted",
          record + model + L" would be deleted."},
         [] {}},
        {"no such queue", L"/remove:\"Orvandel TH-99\"", 1603, {L"There is no queue named Orvandel TH-99"}, [] {}},
        {"an attached printer of the model", L"/install:3 /quiet", 0,
         {L"Entry: Orvandel TH-58.",
          L"Probe: a printer of the model is attached at " + usb + L" without a queue: it would be installed online through "
          L"Plug and Play, or else offline on " + usb + L".",
          L"Offline install, if the online one makes no queue: the system printer UI would make the queue Orvandel TH-58 "
          L"on port " + usb},
         [] {}},
        {"an older driver first", L"/install:0 /quiet", 0,
         {L"Entry: Orvandel PT-200.", L"Installed driver of the model: 1.0.0.3 (older)",
          L"Older driver: older than 1.0.0.5; its queues (Orvandel PT-200) and the driver would be removed"},
         [] {
             static enginetest::TDriverPackage older(L"Orvandel PT-200", "1.0.0.3");
             ASSERT_EQ(UIAddPrinter({older.Model(), older.Inf(), L"LPT1:"}).Code, 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const size_t callsBefore = calls.Lines().size();
        const std::string snapshot = PrinterSystemSnapshot(models);
        ::DeleteFileW(m_pkg.Log().c_str());
        const TRunResult run = m_pkg.Run(c.args + L" /whatif /log:\"" + m_pkg.Log() + L"\"");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(PrinterSystemSnapshot(models), snapshot);
        EXPECT_EQ(calls.Lines().size(), callsBefore) << "the printer UI ran";
        std::vector<std::wstring> lines;
        for (size_t at = 0, end; at < run.output.size(); at = end + 2) {
            end = run.output.find(L"\r\n", at);
            if (end == std::wstring::npos) end = run.output.size();
            lines.push_back(run.output.substr(at, end - at));
        }
        for (const auto& want : c.plan)
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.rfind(want, 0) == 0; }))
                << win::toUtf8(want) << "\nin:\n" << win::toUtf8(run.output);
        EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"Nothing was changed (/whatif).")) << Joined(m_pkg.LogSteps());
    }
}

// With the Print Spooler service stopped every mode says so in words a
// person can act on, the log has the system's code, and nothing is tried.
TEST_F(Unattended, AStoppedSpoolerIsToldInEveryMode) {
    EnvSwitch stopped(L"ORV_STANDIN_FAULTS", L"NoSpooler");
    std::wstring systemText = win::systemErrorText(RPC_S_SERVER_UNAVAILABLE);
    ASSERT_EQ(systemText.back(), L'.');
    systemText.pop_back();  // in parentheses inside the sentence
    const std::wstring sentence = L"The Print Spooler service is not running, so no printer can be installed or changed (" +
                                  systemText + L"). Please start the Print Spooler service";
    struct Case {
        std::wstring args;
        std::wstring says;
    };
    const Case cases[] = {
        {L"/install:1 /quiet", sentence},
        {L"/remove:\"Orvandel TH-80\"", sentence},
        {L"/list", sentence},
        {L"/detect:1", L"The Print Spooler service is not running (" + systemText + L"): start it, then detect again."},
    };
    const enginetest::TPrintUiCalls calls;
    for (const auto& c : cases) {
        SCOPED_TRACE(win::toUtf8(c.args));
        ::DeleteFileW(m_pkg.Log().c_str());
        const TRunResult run = m_pkg.Run(c.args + L" /log:\"" + m_pkg.Log() + L"\"");
        EXPECT_EQ(run.exitCode, 1603u);
        EXPECT_NE(run.output.find(c.says), std::wstring::npos) << win::toUtf8(run.output);
        EXPECT_TRUE(HasStep(m_pkg.LogSteps(), L"The Print Spooler service does not answer: code 1722 ")) << Joined(m_pkg.LogSteps());
    }
    EXPECT_EQ(calls.Lines(), std::vector<std::wstring>{});
    EXPECT_FALSE(PrinterExists(L"Orvandel TH-80"));
}

// The libraries the installer loads after its start (the spooler's and the
// shell's, those of the device-install library, the USB printer library)
// are never taken from the program's folder, which is also its working
// folder, even on a loader that cannot narrow the library search (seen
// through the stand-in installer's switch). Each planted file is a library
// of the test's own that says when it is loaded and from where; Wine is
// told to take a file of those names for setup.exe rather than its own
// builds (which it would otherwise load whatever file the search found).
TEST_F(Unattended, LibrariesPlantedBesideTheProgramNeverLoad) {
    const wchar_t* names[] = {L"winspool.drv", L"shell32.dll", L"setupapi.dll", L"newdev.dll", L"DER_ER.DLL"};
    const std::wstring planted = testenv::WinePath(ORV_PLANTED_DLL);
    for (const wchar_t* name : names)
        ASSERT_TRUE(::CopyFileW(planted.c_str(), (m_pkg.Folder() + L"\\" + name).c_str(), FALSE)) << win::toUtf8(name);
    const wchar_t overrides[] = L"Software\\Wine\\AppDefaults\\setup.exe\\DllOverrides";
    struct TOverrides {
        const wchar_t* key;
        ~TOverrides() { ::RegDeleteTreeW(HKEY_CURRENT_USER, key); }
    } removed{overrides};
    for (const wchar_t* name : {L"winspool.drv", L"shell32", L"setupapi"})
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, overrides, name, REG_SZ, L"native,builtin", sizeof(L"native,builtin")),
                  ERROR_SUCCESS);
    const std::wstring loads = m_pkg.Temp() + L"\\planted-loads.txt";
    EnvSwitch log(L"ORV_PLANTED_LOG", loads);
    EnvSwitch oldLoader(L"ORV_STANDIN_FAULTS", L"NoDllDirectories");
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet").exitCode, 0u);
    EXPECT_TRUE(PrinterExists(L"Orvandel TH-80"));
    EXPECT_EQ(m_pkg.Run(L"/list:" + QuoteArgument(m_pkg.Temp() + L"\\printers.json") + L" /quiet").exitCode, 0u);

    std::string bytes;
    win::ReadWholeFile(loads, bytes);
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    const std::wstring workspaces = WorkspaceRoot(m_pkg.Temp()) + L"\\";
    size_t fromWorkspace = 0;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find(L'\n', at);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring path = text.substr(at, end - at);
        if (path.empty()) continue;
        const bool copy = ::CompareStringOrdinal(path.c_str(), static_cast<int>(std::min(path.size(), workspaces.size())),
                                                 workspaces.c_str(), static_cast<int>(workspaces.size()), TRUE) == CSTR_EQUAL;
        EXPECT_TRUE(copy && path.ends_with(L"\\DER_ER.DLL")) << "loaded: " << win::toUtf8(path);
        fromWorkspace += copy;
    }
    // Both runs looked for USB printers through the workspace's copy.
    EXPECT_EQ(fromWorkspace, 2u) << win::toUtf8(text);
}

// A symbolic link made the way Wine keeps one: as a link of the host's file
// system (Wine's own call for it makes nothing), by the host's ln, which a
// program under Wine can start like any other.
// Empty when the link was made, else what went wrong.
std::string MakeHostLink(const std::wstring& target, const std::wstring& link) {
    if (!HostPath(target)) return "not under Wine";
    std::wstring command = L"ln -s " + QuoteArgument(*HostPath(target)) + L" " + QuoteArgument(*HostPath(link));
    STARTUPINFOW si{sizeof si};
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return "ln did not start (" + std::to_string(::GetLastError()) + "): " + win::toUtf8(command);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    // Wine neither waits for a host program nor learns its exit code: the
    // link is there when its name leads to the target.
    if (WaitFor([&] { return ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000)) return "";
    return "no link after: " + win::toUtf8(command);
}

// The elevated run never appends to or replaces a file it is led to by a
// link, and never connects to a pipe: the name is refused (87, with the
// reason) and the file at the end of the link is byte for byte as it was.
TEST_F(Unattended, LogAndListingNamesThatLeadElsewhereAreRefused) {
    const std::wstring victims = m_pkg.Temp() + L"\\victims", named = m_pkg.Temp() + L"\\named";
    ASSERT_TRUE(::CreateDirectoryW(victims.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(named.c_str(), nullptr));
    // Two files no run may change: one reached by a hard link, one by the links.
    const std::wstring linked = victims + L"\\boot.ini", victim = victims + L"\\system.ini";
    const std::string secret = "[boot]\r\nshell=explorer.exe\r\n";
    WriteText(linked, secret);
    WriteText(victim, secret);
    std::wstring pipeName = L"\\\\.\\pipe\\orvandel-victim-" + std::to_wstring(::GetCurrentProcessId());

    enum class Kind { HardLink, SymbolicLink, JunctionInPath, Pipe };
    struct Case {
        const char* what;
        Kind kind;
        std::wstring name, reason;
    };
    const Case cases[] = {
        {"hard link", Kind::HardLink, named + L"\\hard.log", L"the file has another name too (a hard link)"},
        {"symbolic link", Kind::SymbolicLink, named + L"\\symbolic.log", L"another place"},
        {"junction in the path", Kind::JunctionInPath, named + L"\\through\\system.ini", L"the path leads to another place"},
        {"a new file through the junction", Kind::JunctionInPath, named + L"\\through\\new.log",
         L"the path leads to another place"},
        {"pipe name", Kind::Pipe, pipeName, L"it names a device or a pipe, not a file"},
    };
    ASSERT_TRUE(CreateHardLinkW(cases[0].name.c_str(), linked.c_str(), nullptr));
    ASSERT_EQ(MakeHostLink(victim, cases[1].name), "");
    ASSERT_EQ(MakeHostLink(victims, named + L"\\through"), "");
    const std::set<std::wstring> victimsBefore = ListFolder(victims);

    for (const auto& c : cases) {
        for (const bool log : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (log ? " as /log:" : " as /list:"));
            // A pipe waiting for a client: the run must not become one.
            win::FileHandle pipe;
            OVERLAPPED waiting{};
            win::KernelHandle connected(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
            if (c.kind == Kind::Pipe) {
                pipe.reset(::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, 4096,
                                              4096, 0, nullptr));
                ASSERT_TRUE(pipe);
                waiting.hEvent = connected.get();
                ASSERT_FALSE(::ConnectNamedPipe(pipe.get(), &waiting));
                ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
            }
            const std::wstring args = log ? L"/remove:\"Orvandel no such queue\" /quiet /log:" + QuoteArgument(c.name)
                                          : L"/list:" + QuoteArgument(c.name) + L" /quiet";
            const TRunResult run = m_pkg.Run(args);
            EXPECT_EQ(run.exitCode, 87u);
            const std::wstring says = log ? L"The log file " + c.name + L" is refused: "
                                          : L"The listing cannot be written to " + c.name + L": ";
            EXPECT_NE(run.output.find(says), std::wstring::npos) << win::toUtf8(run.output);
            EXPECT_NE(run.output.find(c.reason), std::wstring::npos) << win::toUtf8(run.output);
            for (const std::wstring& file : {linked, victim}) {
                std::string bytes;
                EXPECT_TRUE(win::ReadWholeFile(file, bytes));
                EXPECT_EQ(bytes, secret) << win::toUtf8(file);
            }
            EXPECT_EQ(ListFolder(victims), victimsBefore);
            if (c.kind == Kind::Pipe) {
                EXPECT_EQ(::WaitForSingleObject(connected.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the run connected to the pipe";
                ::CancelIo(pipe.get());
            }
        }
    }
    // A plain name next to them is still written, both ways.
    const std::wstring plain = named + L"\\plain.log";
    EXPECT_EQ(m_pkg.Run(L"/remove:\"Orvandel no such queue\" /quiet /log:" + QuoteArgument(plain)).exitCode, 1603u);
    EXPECT_TRUE(HasStep(TPackage::LogSteps(plain), L"Exit code 1603."));
    EXPECT_EQ(m_pkg.Run(L"/list:" + QuoteArgument(named + L"\\plain.json") + L" /quiet").exitCode, 0u);
    EXPECT_TRUE(win::FileExists(named + L"\\plain.json"));
}

// The shipped 32-bit installer on 64-bit Windows installs an attached printer through the bridge.
TEST_F(Unattended, AnAttachedPrinterIsInstalledThroughTheBridge) {
    if (sizeof(void*) != 4 || !testenv::On64BitWindows()) GTEST_SKIP() << "only the 32-bit installer on 64-bit Windows uses the bridge";
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"259");  // present
    m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", L"0");
    m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", L"LPT1:");
    EXPECT_EQ(m_pkg.Run(L"/install:1 /quiet /log:\"" + m_pkg.Log() + L"\"").exitCode, 0u);
    EXPECT_EQ(m_script.CallsOf(L"FuncDevSetup").size(), 1u);
    EXPECT_TRUE(PrinterExists(L"Orvandel TH-80"));
    EXPECT_FALSE(PrinterExists(L"Orvandel TH-80 (Copy 1)"));
    const auto steps = m_pkg.LogSteps();
    EXPECT_TRUE(HasStep(steps, L"Online install through the 64-bit bridge.")) << Joined(steps);
    EXPECT_TRUE(HasStep(steps, L"The bridge reports success.")) << Joined(steps);
}

}  // namespace
