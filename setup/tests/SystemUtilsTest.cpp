// Hidden console commands, token privileges, the shell's "open" and the USB port search through DER_ER.DLL.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "SetupProcess.h"
#include "SpoolerTestEnv.h"
#include "system/InstallMutex.h"
#include "system/Elevation.h"
#include "system/PortMonitor.h"
#include "system/PrinterQueues.h"
#include "system/Restart.h"
#include "system/Shell.h"
#include "system/UsbPort.h"
#include "testing/ImportHook.h"
#include "testing/TempFiles.h"
#include "testing/WineTestEnv.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Text.h"

namespace {

std::wstring Fixture(const std::wstring& arguments) {
    return L"\"" + testenv::WinePath(ORV_CMDFIXTURE_EXE) + L"\" " + arguments;
}

std::wstring Joined(const std::vector<std::wstring>& items) {
    std::wstring all;
    for (const auto& i : items) all += i;
    return all;
}

// A file type: what it names runs when a document of the type is opened.
// On Windows any program of the user may add one in front of the machine's
// (HKCU\Software\Classes); Wine reads only the merged root's own keys, so
// the test writes it there.
class TUserFileType {
public:
    TUserFileType(const std::wstring& extension, const std::wstring& command)
        : m_extension(extension), m_type(L"OrvandelTestDocument") {
        Set(m_extension, L"OrvandelTestDocument");
        Set(m_type + L"\\shell\\open\\command", command);
    }
    ~TUserFileType() {
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, m_extension.c_str());
        ::RegDeleteTreeW(HKEY_CLASSES_ROOT, m_type.c_str());
    }

private:
    static void Set(const std::wstring& key, const std::wstring& value) {
        ::RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring m_extension, m_type;
};

// The installer runs with administrator rights (Wine gives every program
// the full token), so a document is handed to the desktop shell's process
// and the program the user's file type names runs there, as the user; the
// installer never starts it itself. A type no program opens is reported.
TEST(ShellOpen, TheUsersFileTypesNeverRunWithTheInstallersRights) {
    ASSERT_TRUE(IsElevated());
    const testenv::TempFolder dir;
    const std::wstring document = dir.Path() + L"\\guide.orvdoc", record = dir.Path() + L"\\opened.txt";
    setuptest::WriteText(document, "guide");
    const TUserFileType type(L".orvdoc", Fixture(L"opened \"" + record + L"\" \"%1\""));

    EXPECT_GT(ShellOpen(nullptr, document), 32);
    std::string bytes;
    ASSERT_TRUE(testenv::WaitFor([&] { return win::ReadWholeFile(record, bytes) && !bytes.empty(); }, 20000)) << "nothing was opened";
    const std::wstring line = win::fromUtf8(bytes);
    const std::wstring opener = line.substr(0, line.find(L'\t'));
    EXPECT_EQ(opener, L"explorer.exe") << win::toUtf8(line);
    EXPECT_NE(line.find(L"\t" + std::to_wstring(::GetCurrentProcessId()) + L"\t"), 0u);
    EXPECT_NE(line.find(document), std::wstring::npos) << win::toUtf8(line);

    // No program opens this type: said so, and nothing runs.
    const std::wstring orphan = dir.Path() + L"\\notes.orvnothing";
    setuptest::WriteText(orphan, "notes");
    EXPECT_EQ(ShellOpen(nullptr, orphan), SE_ERR_NOASSOC);
}

TEST(RunCMD, CapturesWhatTheCommandWrites) {
    struct Case { std::wstring arguments; int result; std::wstring output; };
    const std::wstring long300(300, L'q');
    const Case cases[] = {
        {L"quiet", 0, L""},
        {L"say hello", 1, L"hello"},
        {L"say late 300", 1, L"late"},         // written just before the process ends
        {L"say " + long300, 1, long300},       // a command line longer than 255 characters is never cut
        {L"bytes 200000", 1, std::wstring(200000, L'x')},  // more than a pipe holds: read while it runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments.substr(0, 40) << (c.arguments.size() > 40 ? L"..." : L"") << ", result " << c.result);
        std::vector<std::wstring> output;
        EXPECT_EQ(win::RunCMD(Fixture(c.arguments), output), c.result);
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(output.back(), L"");  // one empty item always ends the list
        EXPECT_EQ(Joined(output), c.output);
        if (c.result == 0) {
            EXPECT_EQ(output.size(), 1u);
        }
    }
}

TEST(RunCMD, MissingProgramAddsNothing) {
    std::vector<std::wstring> output{L"kept"};
    int calls = 0;
    EXPECT_EQ(win::RunCMD(L"orvandel-no-such-program-here.exe /x", output, [&] { ++calls; }), -2);
    EXPECT_EQ(output, std::vector<std::wstring>{L"kept"});
    EXPECT_EQ(calls, 0) << "work meant for while it runs was done without it";
}

// The caller's work is done once, while the program runs: before the
// output it writes at its end has been read.
TEST(RunCMD, WorkWhileTheProgramRuns) {
    std::vector<std::wstring> output;
    std::vector<size_t> outputSeen;
    EXPECT_EQ(win::RunCMD(Fixture(L"say late 300"), output, [&] { outputSeen.push_back(output.size()); }), 1);
    EXPECT_EQ(outputSeen, std::vector<size_t>{0});
    EXPECT_EQ(Joined(output), L"late");
}

TEST(RunCMD, EndsWithTheProcessNotWithItsChildren) {
    // The command leaves a child behind that holds its output open for 10 s.
    std::vector<std::wstring> output;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(win::RunCMD(Fixture(L"leave-child 10000"), output), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
}

// What RunCMD's output pipe was made with, seen through this program's own
// import of CreateNamedPipeW: the arguments, and the access list the pipe then has.
struct TPipeSeen {
    std::wstring name;
    DWORD openMode = 0, pipeMode = 0, instances = 0;
    std::optional<core::TFolderSecurity> security;  // nothing when it could not be read
};
std::vector<TPipeSeen> g_pipesSeen;
const testenv::ImportHook* g_pipeHook = nullptr;

std::optional<core::TFolderSecurity> SecurityOfObject(HANDLE object) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr, &sd) !=
        ERROR_SUCCESS)
        return std::nullopt;
    const win::LocalMemory owned(sd);
    return SecurityOf(sd);
}

HANDLE WINAPI RecordPipe(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD instances, DWORD outSize, DWORD inSize,
                         DWORD timeout, LPSECURITY_ATTRIBUTES security) {
    const HANDLE pipe = g_pipeHook->original<decltype(&::CreateNamedPipeW)>()(name, openMode, pipeMode, instances, outSize,
                                                                             inSize, timeout, security);
    const DWORD error = ::GetLastError();
    g_pipesSeen.push_back({name ? name : L"", openMode, pipeMode, instances,
                           pipe != INVALID_HANDLE_VALUE ? SecurityOfObject(pipe) : std::nullopt});
    ::SetLastError(error);
    return pipe;
}

TEST(RunCMD, OutputPipeNoOtherProcessCanTake) {
    testenv::ImportHook hook(::GetModuleHandleW(nullptr), "kernel32.dll", "CreateNamedPipeW",
                             reinterpret_cast<const void*>(&RecordPipe));
    ASSERT_TRUE(hook.installed());
    g_pipeHook = &hook;
    g_pipesSeen.clear();
    for (int run = 0; run < 2; ++run) {
        std::vector<std::wstring> output;
        EXPECT_EQ(win::RunCMD(Fixture(L"say hello"), output), 1);
    }
    g_pipeHook = nullptr;
    ASSERT_EQ(g_pipesSeen.size(), 2u);

    const std::wstring prefix = L"\\\\.\\pipe\\orvandel-runcmd-";
    std::wstring random[2];
    for (int run = 0; run < 2; ++run) {
        const TPipeSeen& pipe = g_pipesSeen[run];
        SCOPED_TRACE(pipe.name);
        // The first and only instance of its name, for clients of this machine.
        EXPECT_TRUE(pipe.openMode & FILE_FLAG_FIRST_PIPE_INSTANCE);
        EXPECT_EQ(pipe.instances, 1u);
        EXPECT_TRUE(pipe.pipeMode & PIPE_REJECT_REMOTE_CLIENTS);
        // Its access list admits this user and nobody else.
        ASSERT_TRUE(pipe.security);
        EXPECT_TRUE(pipe.security->hasDacl);
        ASSERT_EQ(pipe.security->dacl.size(), 1u);
        EXPECT_EQ(pipe.security->dacl[0].type, core::kAceAllowed);
        EXPECT_EQ(pipe.security->dacl[0].sid, CurrentUserSid());
        EXPECT_FALSE(CurrentUserSid().empty());
        // A name of 128 random bits: nothing in it follows from the process, the time or an earlier name.
        ASSERT_EQ(pipe.name.rfind(prefix, 0), 0u);
        random[run] = pipe.name.substr(prefix.size());
        EXPECT_EQ(random[run].size(), 32u);
        EXPECT_EQ(random[run].find_first_not_of(L"0123456789abcdef"), std::wstring::npos);
    }
    ASSERT_EQ(random[0].size(), random[1].size());
    size_t differing = 0;
    for (size_t i = 0; i < random[0].size(); ++i) differing += random[0][i] != random[1][i];
    EXPECT_GE(differing, 16u) << random[0] << " / " << random[1];  // 30 on average for random digits
}

TEST(SetPrivilege, RaisesTheSystemsError) {
    struct Case { const wchar_t* privilege; DWORD code; };
    const Case cases[] = {
        {L"SeOrvandelNoSuchPrivilege", ERROR_NO_SUCH_PRIVILEGE},
    };
    for (const auto& c : cases) {
        try {
            SetPrivilege(c.privilege, true);
            ADD_FAILURE() << "no error for an unknown privilege";
        } catch (const core::EOSError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code);
            EXPECT_FALSE(e.Message().empty());
        }
    }
    // Disabling one the token holds is harmless and succeeds.
    EXPECT_TRUE(SetPrivilege(L"SeShutdownPrivilege", false));
}

// ---- USB port search with the fixture DER_ER.DLL beside this program ----

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

class UsbPortSearch : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(spoolertest::TestDriver().empty()); }
    void TearDown() override { SetEnvironmentVariableW(L"ORV_DERER_LIST", nullptr); }

    // The printers the fixture library reports: lines of port, tab, device ID.
    void Attached(const std::string& lines) {
        std::ofstream(m_list.Path().c_str(), std::ios::binary) << lines;
        SetEnvironmentVariableW(L"ORV_DERER_LIST", m_list.Path().c_str());
    }

    // A new queue on a new local port of that name.
    void QueueOn(const std::wstring& port) {
        m_ports.Add(port);
        const std::wstring queue = m_queues.Add(spoolertest::UniqueName(L"Orvandel usb queue"));
        ASSERT_TRUE(SetPrinterPort(queue, port));
    }

    testenv::TempFile m_list{L"usb"};
    spoolertest::QueueCleanup m_queues;
    spoolertest::PortCleanup m_ports;
};

TEST_F(UsbPortSearch, SkipsAPortAQueueAlreadyUses) {
    const std::wstring used = spoolertest::UniqueName(L"ORVUSB"), free = spoolertest::UniqueName(L"ORVUSB");
    ASSERT_NO_FATAL_FAILURE(QueueOn(used));
    const std::string id = "MFG:Orvandel;MDL:DR-300;CLS:PRINTER;DES:Orvandel DR-300;";
    Attached(Narrow(used) + "\t" + id + "\n" + Narrow(free) + "\t" + id + "\n");
    EXPECT_EQ(GetOnlineUSBPortForNotInstallDriver(L"DR-300", L""), free);

    // Once a queue uses the second one too, nothing is left.
    ASSERT_NO_FATAL_FAILURE(QueueOn(free));
    EXPECT_EQ(GetOnlineUSBPortForNotInstallDriver(L"DR-300", L""), L"");
}

TEST_F(UsbPortSearch, DescriptionTable) {
    struct Case { std::string lines; const wchar_t* model; const wchar_t* hwid; const wchar_t* port; };
    const Case cases[] = {
        // DES without the model: MFG and MDL together name it.
        {"USB901\tMFG:Orvandel ;MDL:DR-300;CLS:PRINTER;DES:Dot matrix;\n", L"orvandel dr-300", L"", L"USB901"},
        // Model names are substrings, without regard to case.
        {"USB902\tMFG:Orvandel;MDL:x-100;CLS:PRINTER;DES:Orvandel x-100;\n", L"X-1", L"", L"USB902"},
        // A CID with spaces matches a hardware ID with underscores.
        {"USB903\tMFG:Orvandel;MDL:DR-300;DES:DR-300 printer;CID:ORV DR 3;\n", L"Other", L"USBPRINT\\ORV_DR_3A1B2", L"USB903"},
        // An ID of 32 characters or fewer is "USB Printer n" and matches only that.
        {"USB904\tMFG:Orvandel;MDL:DR-300;CID:X;\nUSB905\tMFG:O;MDL:DR-300;\n", L"DR-300", L"X", L""},
        {"USB904\tMFG:Orvandel;MDL:DR-300;CID:X;\nUSB905\tMFG:O;MDL:DR-300;\n", L"usb printer 2", L"", L"USB905"},
        // The first match wins.
        {"USB906\tMFG:Orvandel;MDL:DR-300;CLS:PRINTER;DES:DR-300 a;\nUSB907\tMFG:Orvandel;MDL:DR-300;CLS:PRINTER;DES:DR-300 b;\n",
         L"DR-300", L"", L"USB906"},
        // No printers, or a library that reports none or fewer than none.
        {"", L"DR-300", L"", L""},
        {"count=0\nUSB908\tMFG:Orvandel;MDL:DR-300;CLS:PRINTER;DES:DR-300 a;\n", L"DR-300", L"", L""},
        {"count=-1\nUSB908\tMFG:Orvandel;MDL:DR-300;CLS:PRINTER;DES:DR-300 a;\n", L"DR-300", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << ", hardware ID " << c.hwid << ", attached:\n" << c.lines);
        Attached(c.lines);
        EXPECT_EQ(GetOnlineUSBPortForNotInstallDriver(c.model, c.hwid), c.port);
    }
}

TEST(DerErBinding, LooksOnlyInTheGivenFolders) {
    const testenv::TempFolder folder;
    const std::wstring& empty = folder.Path();
    const std::wstring fixtureDir = testenv::WinePath(ORV_DERER_FIXTURE_DIR);

    // A DER_ER.DLL in the working directory is never taken.
    wchar_t cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    ASSERT_TRUE(SetCurrentDirectoryW(fixtureDir.c_str()));
    try {
        LoadDerErFrom({empty, L""});
        ADD_FAILURE() << "bound without a library";
    } catch (const core::EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
        EXPECT_NE(e.Message().find(L"DER_ER.DLL"), std::wstring::npos);
    }
    SetCurrentDirectoryW(cwd);

    // A library without the two calls fails to bind and names the call.
    const std::wstring impostor = empty + L"\\DER_ER.DLL";
    ASSERT_TRUE(CopyFileW((win::SystemDirectory() + L"\\version.dll").c_str(), impostor.c_str(), FALSE));
    try {
        LoadDerErFrom({empty, fixtureDir});
        ADD_FAILURE() << "bound a library without the calls";
    } catch (const core::EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        EXPECT_NE(e.Message().find(L"USBPrintRefresh"), std::wstring::npos);
    }

    // The first folder that holds it wins.
    const TDerErCalls calls = LoadDerErFrom({L"", fixtureDir});
    EXPECT_NE(calls.USBPrintRefresh, nullptr);
    EXPECT_NE(calls.GetUSBHWID, nullptr);
}

}  // namespace

namespace {

// The owner's well-known kind of a kernel object, as the system reports it.
bool OwnerIs(HANDLE object, WELL_KNOWN_SID_TYPE type) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd) !=
        ERROR_SUCCESS)
        return false;
    const bool is = owner && IsWellKnownSid(owner, type);
    LocalFree(sd);
    return is;
}

}  // namespace

// Where the lock is a global name, anybody may make that name first: an
// object the administrators or the system do not own is never waited for.
TEST(InstallLock, AGlobalNameOfAnotherOwnerIsNotTrusted) {
    const setuptest::InstallTurn turn;  // no install of this prefix uses the lock meanwhile
    struct Case {
        const char* name;
        const wchar_t* sddl;  // the object made before the install's turn
        WELL_KNOWN_SID_TYPE owner;
        TInstallMutex::TState expected;
    };
    const Case cases[] = {
        {"made by the Users group", L"O:BUD:(A;;GA;;;WD)", WinBuiltinUsersSid, TInstallMutex::TState::NotTrusted},
        {"made by everyone", L"O:WDD:(A;;GA;;;WD)", WinWorldSid, TInstallMutex::TState::NotTrusted},
        {"made by the administrators", L"O:BAD:(A;;GA;;;WD)", WinBuiltinAdministratorsSid, TInstallMutex::TState::Held},
        {"made by the system", L"O:SYD:(A;;GA;;;WD)", WinLocalSystemSid, TInstallMutex::TState::Held},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &sd, nullptr));
        SECURITY_ATTRIBUTES sa{static_cast<DWORD>(sizeof sa), sd, FALSE};
        const win::KernelHandle squatter(CreateMutexW(&sa, FALSE, L"Global\\OrvandelDrovaneSetupInstall"));
        const DWORD created = GetLastError();
        LocalFree(sd);
        ASSERT_TRUE(squatter);
        ASSERT_NE(created, static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the name is held by another test";
        ASSERT_TRUE(OwnerIs(squatter.get(), c.owner)) << "the system did not give the object that owner";

        TInstallMutex lock(TInstallMutex::TPlace::GlobalName);
        EXPECT_EQ(lock.TryAcquire(), c.expected);
        EXPECT_EQ(lock.Held(), c.expected == TInstallMutex::TState::Held);
    }
    // The program's own lock, made by the first install: the second waits for it.
    TInstallMutex first(TInstallMutex::TPlace::GlobalName), second(TInstallMutex::TPlace::GlobalName);
    ASSERT_EQ(first.TryAcquire(), TInstallMutex::TState::Held);
    EXPECT_FALSE(first.InPrivateNamespace());
    std::optional<TInstallMutex::TState> other;
    std::thread([&] { other = second.TryAcquire(); }).join();
    EXPECT_EQ(other, TInstallMutex::TState::Busy);
}
