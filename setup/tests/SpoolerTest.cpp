// The spooler layer against Wine's spooler: new queues, port and online changes, default printer, lookups.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <optional>
#include <vector>

#include "SpoolerTestEnv.h"
#include "core/DeviceId.h"
#include "engine/OfflineInstall.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "win/Spooler.h"

namespace {

using spoolertest::UniqueName;

// The record keeps its devmode as plain bytes, so the reference is good only while info lives and
// its DevMode is not resized. Check first that at least sizeof(DEVMODEW) bytes are there.
const DEVMODEW& DevMode(const TPrinterInfo2& info) {
    return *reinterpret_cast<const DEVMODEW*>(info.DevMode.data());
}

// Takes its own copy and changes it unit by unit, so the length stays the same. The tests use it
// for names that differ from a real one in case alone.
std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

// How a spooler enumeration is read: once into a buffer of the usual size,
// again only when the spooler names a larger one (each call costs what the
// sizing call alone would). A scripted spooler: the size its data needs at
// each call, and the error of a call that cannot be answered at all.
TEST(SpoolerBytes, AsksOnceWhenTheDataFitsAndAgainOnlyForMore) {
    struct Case {
        const char* name;
        std::vector<DWORD> sizes;  // what the data needs at each call (the last repeats)
        DWORD refusal;             // an error other than a small buffer; 0: none
        std::optional<DWORD> got;  // the bytes read, or nothing
        std::vector<DWORD> offered;  // the buffer size of each call made
    };
    const Case cases[] = {
        {"fits the usual buffer", {700}, 0, 700, {16384}},
        {"nothing to return", {0}, 0, 0, {16384}},
        {"larger than the usual buffer", {40000}, 0, 40000, {16384, 40000}},
        {"grew between the calls", {40000, 50000}, 0, 50000, {16384, 40000, 50000}},
        {"refused", {700}, ERROR_ACCESS_DENIED, std::nullopt, {16384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DWORD> offered;
        const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) -> BOOL {
            const DWORD size = c.sizes[std::min(offered.size(), c.sizes.size() - 1)];
            offered.push_back(n);
            if (c.refusal) {
                ::SetLastError(c.refusal);
                return FALSE;
            }
            *needed = size;
            if (n < size) {
                ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return FALSE;
            }
            std::fill(b, b + size, static_cast<BYTE>(0x5A));
            return TRUE;
        });
        const DWORD error = ::GetLastError();
        EXPECT_EQ(offered, c.offered);
        ASSERT_EQ(bytes.has_value(), c.got.has_value());
        if (!bytes) {
            EXPECT_EQ(error, c.refusal);  // the spooler's error stays
            continue;
        }
        EXPECT_EQ(bytes->size(), *c.got);
        EXPECT_TRUE(std::all_of(bytes->begin(), bytes->end(), [](BYTE v) { return v == 0x5A; }));
    }
}

// A spooler that says its buffer is too small without asking for more is
// not asked again and again.
TEST(SpoolerBytes, ASpoolerThatAsksForNoMoreIsNotAskedAgain) {
    int calls = 0;
    const auto bytes = win::SpoolerBytes([&](BYTE*, DWORD n, DWORD* needed) -> BOOL {
        ++calls;
        *needed = n;
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    });
    EXPECT_FALSE(bytes);
    EXPECT_EQ(calls, 1);
}

// Each test makes its queues and ports under unique names through NewQueue and NewPort. The
// cleanup members note those names and delete them in their destructors, so a test that stops at a
// failed ASSERT still leaves nothing of these behind.
class Spooler : public testing::Test {
protected:
    // TestDriver installs once per process and gives an empty name when that failed. A fatal
    // failure here keeps the test body from running, where every queue made with that driver would
    // fail with a less clear message.
    void SetUp() override { ASSERT_FALSE(spoolertest::TestDriver().empty()) << "the spooler refused the test driver"; }

    // A queue made by AddPrinterQueue, deleted when the test ends.
    std::wstring NewQueue(const std::wstring& stem, const std::wstring& driver = spoolertest::TestDriver()) {
        // A queue that could not be made fails the test without ending it, and the name comes back
        // all the same. A test that cannot go on without the queue has to assert that it exists.
        return m_queues.Add(UniqueName(stem), driver);
    }
    // A Local Port monitor port, deleted when the test ends.
    std::wstring NewPort(const std::wstring& stem) { return m_ports.Add(UniqueName(stem)); }

    spoolertest::QueueCleanup m_queues;
    // Its lock is taken when the fixture is built, so every test of this fixture holds the local
    // port turn, even one that makes no port.
    spoolertest::PortCleanup m_ports;
};

TEST_F(Spooler, NewQueueCarriesTheStandardSettings) {
    const std::wstring name = NewQueue(L"Orvandel queue with a long name");
    // The stem alone has 31 characters and UniqueName adds a space and numbers, so the name is
    // sure to be longer than a devmode can hold: dmDeviceName has room for 32 characters with the
    // closing null. A shorter name would make the check of the cut name below pass without proving
    // anything.
    ASSERT_GT(name.size(), 31u);
    ASSERT_TRUE(PrinterExists(name));
    EXPECT_TRUE(PrinterExists(Lower(name)));  // queue names ignore case
    EXPECT_FALSE(PrinterExists(name + L"x"));

    const auto info = ReadPrinterInfo2(name);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->PrinterName, name);  // the queue keeps its whole name
    EXPECT_EQ(info->PortName, L"LPT1:");
    EXPECT_EQ(info->DriverName, spoolertest::TestDriver());
    EXPECT_EQ(info->PrintProcessor, L"WinPrint");
    EXPECT_EQ(info->Datatype, L"RAW");
    EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_EQ(GetPrinterPort(name), L"LPT1:");
    EXPECT_EQ(GetPrinterDriverName(name), spoolertest::TestDriver());

    // Has to come before DevMode: with fewer bytes the cast would read past the end of the buffer.
    ASSERT_GE(info->DevMode.size(), sizeof(DEVMODEW));
    const DEVMODEW& dm = DevMode(*info);
    EXPECT_EQ(std::wstring(dm.dmDeviceName), name.substr(0, 31));  // the devmode keeps 31 characters
    EXPECT_EQ(dm.dmSize, 220);
    EXPECT_EQ(dm.dmDriverExtra, 0);
    EXPECT_EQ(dm.dmSpecVersion, 0x0401);
    EXPECT_EQ(dm.dmDriverVersion, 0x0100);
    EXPECT_EQ(dm.dmFields, 0x0581CF43u);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    // Paper sizes are in tenths of a millimetre: 2970 by 2100 is the 297 by 210 mm of A4, in
    // agreement with dmPaperSize and dmFormName.
    EXPECT_EQ(dm.dmPaperLength, 2970);
    EXPECT_EQ(dm.dmPaperWidth, 2100);
    EXPECT_EQ(dm.dmScale, 100);
    EXPECT_EQ(dm.dmCopies, 1);
    EXPECT_EQ(dm.dmDefaultSource, DMBIN_FORMSOURCE);
    EXPECT_EQ(dm.dmPrintQuality, 180);
    EXPECT_EQ(dm.dmColor, DMCOLOR_MONOCHROME);
    EXPECT_EQ(dm.dmDuplex, DMDUP_SIMPLEX);
    EXPECT_EQ(dm.dmYResolution, 180);
    EXPECT_EQ(dm.dmTTOption, DMTT_DOWNLOAD);
    EXPECT_EQ(dm.dmCollate, DMCOLLATE_TRUE);
    EXPECT_EQ(std::wstring(dm.dmFormName), L"A4");
    EXPECT_EQ(dm.dmNup, DMNUP_SYSTEM);
    EXPECT_EQ(dm.dmICMMethod, DMICMMETHOD_NONE);
    EXPECT_EQ(dm.dmICMIntent, DMICM_CONTRAST);
    EXPECT_EQ(dm.dmMediaType, DMMEDIA_STANDARD);
    EXPECT_EQ(dm.dmDitherType, 0xFFFFFFFFu);
    // The fields are unsigned, so one sum of zero checks, short of a wrap-around, that all five
    // were left at zero.
    EXPECT_EQ(dm.dmLogPixels + dm.dmBitsPerPel + dm.dmPelsWidth + dm.dmPelsHeight + dm.dmDisplayFrequency, 0u);
}

// Calls AddPrinterQueue itself, because NewQueue would count the expected refusal as a test
// failure.
TEST_F(Spooler, NewQueueNeedsADriverAndAName) {
    const std::wstring name = UniqueName(L"Orvandel unnamed");
    EXPECT_FALSE(AddPrinterQueue(L"", name));
    EXPECT_FALSE(AddPrinterQueue(spoolertest::TestDriver(), L""));
    EXPECT_FALSE(PrinterExists(name));
}

// Works by comparison with a first reading: after each change the fields meant to differ are
// checked, put back to their old values in the copy, and then the whole record has to equal the
// first one.
TEST_F(Spooler, PortAndOnlineChangesKeepEveryOtherField) {
    const std::wstring name = NewQueue(L"Orvandel change");
    const std::wstring port = NewPort(L"ORVPORT");
    const auto before = ReadPrinterInfo2(name);
    ASSERT_TRUE(before);

    ASSERT_TRUE(SetPrinterPort(name, port));
    auto after = ReadPrinterInfo2(name);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->PortName, port);
    EXPECT_EQ(GetPrinterPort(name), port);
    // Only the copy in memory changes here; the queue stays on the new port for the rest of the
    // test.
    after->PortName = before->PortName;
    // Uses EXPECT throughout, so one run names every field that differs and not just the first.
    auto same = [](const TPrinterInfo2& a, const TPrinterInfo2& b) {
        EXPECT_EQ(a.PrinterName, b.PrinterName);
        EXPECT_EQ(a.PortName, b.PortName);
        EXPECT_EQ(a.DriverName, b.DriverName);
        EXPECT_EQ(a.ShareName, b.ShareName);
        EXPECT_EQ(a.Comment, b.Comment);
        EXPECT_EQ(a.Location, b.Location);
        EXPECT_EQ(a.SepFile, b.SepFile);
        EXPECT_EQ(a.PrintProcessor, b.PrintProcessor);
        EXPECT_EQ(a.Datatype, b.Datatype);
        EXPECT_EQ(a.Parameters, b.Parameters);
        EXPECT_EQ(a.DevMode, b.DevMode);
        EXPECT_EQ(a.Attributes, b.Attributes);
        EXPECT_EQ(a.Priority, b.Priority);
        EXPECT_EQ(a.DefaultPriority, b.DefaultPriority);
        EXPECT_EQ(a.StartTime, b.StartTime);
        EXPECT_EQ(a.UntilTime, b.UntilTime);
    };
    same(*after, *before);

    // Starts as the opposite of the expected answer, so a call that returns true without writing
    // the result is noticed.
    bool online = false;
    ASSERT_TRUE(GetPrinterOnline(name, online));
    EXPECT_TRUE(online);
    ASSERT_TRUE(SetPrinterOnline(name, false));
    ASSERT_TRUE(GetPrinterOnline(name, online));
    EXPECT_FALSE(online);
    auto offline = ReadPrinterInfo2(name);
    ASSERT_TRUE(offline);
    // The exact value is compared, not just the one bit, so an attribute lost or gained on the way
    // also fails.
    EXPECT_EQ(offline->Attributes, before->Attributes | PRINTER_ATTRIBUTE_WORK_OFFLINE);
    offline->Attributes = before->Attributes;
    // The queue is still on the new port, so its port differs from the first reading too. The next
    // check asks the spooler itself whether the port outlived the offline change.
    offline->PortName = before->PortName;
    EXPECT_EQ(GetPrinterPort(name), port);
    same(*offline, *before);

    ASSERT_TRUE(SetPrinterOnline(name, true));
    ASSERT_TRUE(GetPrinterOnline(name, online));
    EXPECT_TRUE(online);

    EXPECT_FALSE(SetPrinterPort(name, L""));  // refused without asking the spooler
    EXPECT_EQ(GetPrinterPort(name), port);
}

// " on " ends a listed name only before the queue's own port.
TEST_F(Spooler, TheListCutsOnlyTheQueuesOwnPortFromItsName) {
    // Both queues share this unique stem, which lets the test pick them out of whatever else the
    // spooler lists.
    const std::wstring stem = UniqueName(L"Orvandel list");
    // NewQueue adds a second unique ending, so the name reads stem, " on desk", then numbers. What
    // follows " on " is not LPT1:, and the name has to be listed whole.
    const std::wstring onDesk = NewQueue(stem + L" on desk");  // on LPT1:
    // Added directly, since the ending NewQueue appends would stand after the port. The name must
    // end in exactly " on LPT1:" for the cut to happen, which leaves the stem and " B".
    const std::wstring onPort = m_queues.Add(stem + L" B on LPT1:");
    ASSERT_EQ(GetPrinterPort(onPort), L"LPT1:");
    std::vector<std::wstring> list;
    GetPrinterList(&list);
    // The same list made from queues read once at level 2 (the listing's way).
    std::vector<TLocalQueue> local;
    DWORD count = 0;
    // The count is captured by reference because the callback passes on only buffer, size and
    // bytes needed. The names in the records point into this buffer, so it has to outlive the loop
    // that reads them.
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) {
        return ::EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, b, n, needed, &count);
    });
    ASSERT_TRUE(bytes);
    const auto* records = reinterpret_cast<const PRINTER_INFO_2W*>(bytes->data());
    for (DWORD i = 0; i < count; ++i) local.push_back({records[i].pPrinterName, records[i].pPortName});
    std::vector<std::wstring> fromRead = PrinterListOf(local);
    // Queues of other tests or of the prefix itself would otherwise break the comparison with
    // exactly two names.
    core::KeepItemsWithPrefix(list, stem);
    core::KeepItemsWithPrefix(fromRead, stem);
    std::vector<std::wstring> expected{onDesk, stem + L" B"};
    // Sorted on both sides, so the test does not depend on the order in which the spooler lists
    // queues.
    std::sort(list.begin(), list.end());
    std::sort(fromRead.begin(), fromRead.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list, expected);
    EXPECT_EQ(fromRead, expected);
    EXPECT_EQ(PrintersWithPrefix(onDesk), std::vector<std::wstring>{onDesk});
}

TEST_F(Spooler, MissingQueueGivesEmptyResults) {
    const std::wstring name = UniqueName(L"Orvandel missing");
    bool online = true;
    EXPECT_FALSE(GetPrinterOnline(name, online));
    EXPECT_FALSE(SetPrinterOnline(name, true));
    EXPECT_FALSE(SetPrinterPort(name, L"LPT1:"));
    EXPECT_EQ(GetPrinterPort(name), L"");
    EXPECT_EQ(GetPrinterPort(L""), L"");
    // Must directly follow the lookup with the empty name: a spooler call in between could set
    // another error.
    EXPECT_EQ(GetLastError(), 0u);  // an empty name is answered before the spooler is asked
    EXPECT_EQ(GetPrinterDriverName(name), L"");
    EXPECT_FALSE(ReadPrinterInfo2(name));
    // The entry put in beforehand shows that a missing queue leaves the caller's list as it was,
    // while a queue that can be read replaces the old entries.
    std::vector<std::wstring> jobs{L"kept"};
    EXPECT_EQ(GetPrinterJobs(name, &jobs, L"- "), 0);
    EXPECT_EQ(jobs, std::vector<std::wstring>{L"kept"});
}

TEST_F(Spooler, DefaultPrinterIsSetAndRead) {
    // Taken before the default is read and held to the end of the body, so another test program
    // using this lock cannot change the default in between.
    spoolertest::DefaultPrinterLock lock;
    std::wstring previous;
    // Read before the new queue exists, so the saved name cannot be this test's own. Without a
    // default there is nothing to put back.
    const bool hadDefault = GetDefaultPrinterName(previous);
    const std::wstring name = NewQueue(L"Orvandel default on paper");
    ASSERT_TRUE(SetDefaultPrinterName(name));
    std::wstring read;
    EXPECT_TRUE(GetDefaultPrinterName(read));
    EXPECT_EQ(read, name);

    // The index points at the default, listed whole: " on paper" is no port.
    std::vector<std::wstring> list{L"stale"};
    const int index = GetPrinterList(&list);
    // Both bounds are asserted before the index is used; -1, the answer for a null list, would
    // otherwise read outside the list.
    ASSERT_GE(index, 0);
    ASSERT_LT(static_cast<size_t>(index), list.size());
    EXPECT_EQ(list[index], name);
    EXPECT_EQ(std::count(list.begin(), list.end(), L"stale"), 0);
    EXPECT_EQ(GetPrinterList(nullptr), -1);

    if (hadDefault) SetDefaultPrinterName(previous);
}

TEST_F(Spooler, FindPrinterInfoTellsASharedDriver) {
    // A driver of its own is needed, because queues of other tests may use the common one and
    // would make it count as shared from the start.
    const std::wstring soloDriver = UniqueName(L"Orvandel Solo Driver");
    ASSERT_TRUE(spoolertest::InstallTestDriver(soloDriver));
    // Its queues go first: the spooler keeps a driver that a queue uses.
    struct DriverCleanup {
        std::wstring name;
        // A reference, not a copy, so queues made later in the test are deleted too. This local
        // object goes before the fixture's members, whose own try at deleting the same queues then
        // finds none.
        std::vector<std::wstring>& queues;
        ~DriverCleanup() {
            for (const auto& q : queues) spoolertest::DeleteQueue(q);
            DeletePrinterDriverW(nullptr, nullptr, name.data());
        }
    } cleanup{soloDriver, m_queues.names};
    EXPECT_TRUE(PrinterDriverExists(soloDriver));
    EXPECT_TRUE(PrinterDriverExists(Lower(soloDriver)));  // driver names ignore case
    EXPECT_FALSE(PrinterDriverExists(soloDriver + L"x"));

    const std::wstring solo = NewQueue(L"Orvandel solo", soloDriver);
    std::optional<TPrinterInfo2> info;
    // Starts true, so the false expected for a single queue must have been written by the call.
    bool shared = true;
    ASSERT_TRUE(FindPrinterInfo(solo, info, shared));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->DriverName, soloDriver);
    EXPECT_FALSE(shared);

    // Nothing but this second queue on the same driver changes, so it alone turns the answer for
    // the first queue to shared.
    NewQueue(L"Orvandel second", soloDriver);
    ASSERT_TRUE(FindPrinterInfo(solo, info, shared));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->PrinterName, solo);
    EXPECT_TRUE(shared);

    // The name is compared exactly: another case finds nothing.
    ASSERT_TRUE(FindPrinterInfo(Lower(solo), info, shared));
    // Both results still hold the values of the last lookup, so the call has to reset them. Its
    // return value is true even though no queue matched: only the empty info tells that.
    EXPECT_FALSE(info);
    EXPECT_FALSE(shared);
}

// Many ports come and go here, and Wine's Local Port monitor lists them
// without a lock: another process of the prefix listing ports meanwhile can
// end with an access violation (seen: an install beside this test). So it
// runs alone, in the test that sets ORV_PORT_LIST_TEST.
TEST_F(Spooler, PortExistsWithALongPortList) {
    wchar_t alone[8] = {};
    // The call gives zero for a variable that is unset or empty. A value too long for the buffer
    // gives the size needed, which is not zero, so any non-empty value lets the test run.
    if (::GetEnvironmentVariableW(L"ORV_PORT_LIST_TEST", alone, 8) == 0)
        GTEST_SKIP() << "makes and deletes a hundred ports: runs alone, in the test that sets ORV_PORT_LIST_TEST";
    std::vector<std::wstring> added;
    for (int i = 0; i < 110; ++i) added.push_back(NewPort(L"C:\\orvandel-port-list-test-" + std::to_wstring(i) + L".prn"));
    // The first and the last port made are looked up, so a search that stops early in a long list
    // is noticed.
    for (const auto* port : {&added.front(), &added.back()}) {
        SCOPED_TRACE(*port);
        EXPECT_TRUE(PortExists(*port));
        // The drive letter is the only capital in these names, so this lookup differs from the one
        // before in that single character.
        EXPECT_FALSE(PortExists(Lower(*port)));  // port names are compared exactly
    }
    EXPECT_TRUE(PortExists(L"LPT1:"));
    EXPECT_FALSE(PortExists(L"lpt1:"));
    EXPECT_FALSE(PortExists(UniqueName(L"ORVNOPORT")));
}

TEST_F(Spooler, LocalPortLeavesTheMonitorStatusAsLastError) {
    const std::wstring port = NewPort(L"C:\\orvandel-local-port");
    EXPECT_TRUE(PortExists(port));
    // The monitor refuses a second port of the same name, yet the call itself succeeded.
    SetLastError(0);
    EXPECT_TRUE(AddLocalPort(port));
    // The last error was set to zero just before, so this status comes from the second
    // AddLocalPort and not from an older call.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(Spooler, TcpIpPortIsARawPortWithTheHostInBothAddressFields) {
    spoolertest::TcpPortCleanup cleanup;
    struct Case { std::wstring host, hostName, ipAddress; };
    // 8 + 60 + 8 = 76 characters, too long for both fields. Cut to 48 it is "printer-" and 40
    // times x, cut to 15 it is "printer-" and 7 times x.
    const std::wstring longHost = L"printer-" + std::wstring(60, L'x') + L".example";
    const Case cases[] = {
        {L"192.0.2.1", L"192.0.2.1", L"192.0.2.1"},
        {L"printer-7.lan", L"printer-7.lan", L"printer-7.lan"},
        {longHost, longHost.substr(0, 48), longHost.substr(0, 15)},  // each field cut to its own capacity
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const std::wstring port = UniqueName(L"IP_ORV");
        // Noted before the port is made, so it is deleted even if an assertion below ends the
        // test.
        cleanup.names.push_back(port);
        ASSERT_TRUE(AddTcpIpPort(port, c.host));
        EXPECT_TRUE(PortExists(port));
        const auto record = spoolertest::TcpPortRecord(port);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->hostName, c.hostName);
        EXPECT_EQ(record->ipAddress, c.ipAddress);
        // TcpPortRecord gives 0 for a missing protocol or port number and 1 for a missing SNMP
        // value. None of these equals what is expected here, so a setting that was not stored
        // fails the test.
        EXPECT_EQ(record->protocol, 1u);
        EXPECT_EQ(record->portNumber, 9100u);
        EXPECT_EQ(record->snmpEnabled, 0u);
        // The monitor refuses a second port of that name: a non-zero status is a failure.
        EXPECT_FALSE(AddTcpIpPort(port, c.host));
    }
}

// Needs no fixture, as no queue or port should come into being. The variable counts for the whole
// process and is removed at the end, or later tests would find the monitor absent too.
TEST(SpoolerWithoutTcpIpMonitor, TcpIpPortFailsCleanly) {
    // The stand-in monitor acts as if it were not installed (as in a prefix without it).
    ::SetEnvironmentVariableW(L"ORV_TCPMON_ABSENT", L"1");
    const std::wstring port = UniqueName(L"IP_192.0.2.1");
    EXPECT_FALSE(AddTcpIpPort(port, L"192.0.2.1"));
    EXPECT_FALSE(PortExists(port));
    ::SetEnvironmentVariableW(L"ORV_TCPMON_ABSENT", nullptr);
}

TEST_F(Spooler, JobsOfAQueueWithAJobOpen) {
    // Taken before the document starts and held until the test returns, which covers the whole
    // life of the open job.
    const spoolertest::PrintJobLock jobLock;
    const std::wstring name = NewQueue(L"Orvandel jobs");
    win::PrinterHandle h = win::OpenPrinterHandle(name.c_str());
    ASSERT_TRUE(h);
    // DOC_INFO_1W takes pointers to writable text, so these are arrays and not literals.
    wchar_t document[] = L"Orvandel test page", raw[] = L"RAW";
    DOC_INFO_1W doc{document, nullptr, raw};
    ASSERT_NE(StartDocPrinterW(h.get(), 1, reinterpret_cast<BYTE*>(&doc)), 0u);
    std::vector<std::wstring> jobs{L"stale"};
    // Asked while the document is still open, because the job may be gone from the queue once it
    // ends.
    const int count = GetPrinterJobs(name, &jobs, L"  ");
    DWORD listed = 0, needed = 0;
    // With no buffer, a spooler that has a job to list fails for lack of space, and that counts as
    // listing. Any other error means it cannot list jobs. GetLastError has to follow at once.
    const bool spoolerListsJobs = EnumJobsW(h.get(), 0, 1000, 1, nullptr, 0, &needed, &listed) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    // Ends the document before the skip and the assertions, each of which can leave the test.
    EndDocPrinter(h.get());
    if (!spoolerListsJobs) GTEST_SKIP() << "this spooler does not list jobs (Wine's EnumJobsW is a stub)";
    ASSERT_EQ(count, 1);
    ASSERT_EQ(jobs.size(), 1u);
    // A search from the end limited to position 0 tests the start of the text: the indent passed
    // in, the document's name and an opening bracket. What follows the bracket is left open.
    EXPECT_EQ(jobs[0].rfind(L"  Orvandel test page(", 0), 0u) << jobs[0].size();
}

}  // namespace
