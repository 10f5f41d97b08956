// Offline install through the stand-in printer UI and the settings applied to a new queue, against Wine's spooler.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "EngineTestEnv.h"
#include "SpoolerFaults.h"
#include "engine/OfflineInstall.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "win/Process.h"

namespace {

using enginetest::EnvSwitch;
using spoolertest::UniqueName;

class OfflineInstall : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(enginetest::PrintUiFixtureInstalled()) << "the stand-in printui.dll is missing: run scripts/wine-env.sh up";
    }
    // Tests enter the names before they create anything, so a test that stops at a failed
    // assertion still leaves them listed here.
    enginetest::SpoolerCleanup m_cleanup;
};

TEST_F(OfflineInstall, FirstInstallThenASuffixedQueue) {
    // The unique model name keeps queues and drivers of other runs out of the prefix search and
    // the existence checks.
    enginetest::TDriverPackage package(UniqueName(L"Orvandel PT-200"));
    const std::wstring& model = package.Model();
    m_cleanup.queues = {model, model + L" (Copy 1)"};
    m_cleanup.drivers = {model};

    TUIAddPrinterResult added = UIAddPrinter({model, package.Inf(), L"LPT1:"});
    ASSERT_EQ(added.Code, 0u);
    EXPECT_EQ(added.InstalledName, model);
    // Read before the spooler queries below, since those may set the error code themselves.
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(PrinterDriverExists(model));
    // Asks the spooler itself, so the check does not rest on what the install reported about its
    // own work.
    const auto info = ReadPrinterInfo2(model);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->DriverName, model);
    EXPECT_EQ(info->PortName, L"LPT1:");

    // The name is taken now: the system adds a suffix, which the prefix finds.
    added = UIAddPrinter({model, package.Inf(), L"LPT1:"});
    ASSERT_EQ(added.Code, 0u);
    // The reported name differs from the one asked for, so later steps must use InstalledName and
    // not the model.
    EXPECT_EQ(added.InstalledName, model + L" (Copy 1)");
    EXPECT_TRUE(PrinterExists(added.InstalledName));
}

TEST_F(OfflineInstall, TwoNewQueuesWithThePrefixFail) {
    enginetest::TDriverPackage package(UniqueName(L"Orvandel PT-200"));
    const std::wstring& model = package.Model();
    // Both names begin with the model, so two new queues fit the prefix and neither can be told to
    // be the installed one.
    m_cleanup.queues = {model, model + L" other"};
    m_cleanup.drivers = {model};
    // Another program adds a queue with the same prefix while the UI runs.
    EnvSwitch extra(L"ORV_PRINTUI_EXTRA_QUEUE", model + L" other");
    const TUIAddPrinterResult added = UIAddPrinter({model, package.Inf(), L"LPT1:"});
    // A failure although the install itself worked: the call reports success only when it can name
    // one new queue.
    EXPECT_EQ(added.Code, UIAddPrinterFailed);
    EXPECT_EQ(added.InstalledName, L"");
    EXPECT_TRUE(PrinterExists(model + L" other"));  // the queues were made; the count decided
}

TEST_F(OfflineInstall, NothingNewFailsAndTheUiRunsByFullPath) {
    enginetest::TDriverPackage package(UniqueName(L"Orvandel PT-200"));
    {
        // The block limits the refusal to this one call, so the next call fails for its own
        // reason, the unknown model.
        EnvSwitch refuse(L"ORV_PRINTUI_REFUSE", L"/if");
        EXPECT_EQ(UIAddPrinter({package.Model(), package.Inf(), L"LPT1:"}).Code, UIAddPrinterFailed);
    }
    // A model the INF does not list makes no queue either.
    const TUIAddPrinterResult added = UIAddPrinter({package.Model() + L"X", package.Inf(), L"LPT1:"});
    EXPECT_EQ(added.Code, UIAddPrinterFailed);
    EXPECT_TRUE(added.InstalledName.empty());
    // Holds for both calls above: neither the refused install nor the one with the wrong model
    // left a queue under the package's name.
    EXPECT_FALSE(PrinterExists(package.Model()));

    // The full path keeps the search path out of the choice of program, and the quotes keep a
    // directory with blanks in one piece. The arguments, with their own quotes, are passed on
    // unchanged.
    const std::wstring command = PrintUICommandLine(L"/dl /n \"q\" /q");
    EXPECT_EQ(command, L"\"" + win::SystemDirectory() + L"\\rundll32.exe\" printui.dll,PrintUIEntry /dl /n \"q\" /q");
}

TEST_F(OfflineInstall, ApplyCreatesTheLocalPortAndWritesEverySetting) {
    const spoolertest::DefaultPrinterKept kept;
    ASSERT_FALSE(spoolertest::TestDriver().empty());
    const std::wstring queue = UniqueName(L"Orvandel apply");
    // A local port whose name is a file path; the unique part makes sure it does not exist yet.
    const std::wstring port = L"C:\\" + UniqueName(L"orvandel-apply") + L".prn";
    spoolertest::PortCleanup ports{{port}};
    m_cleanup.queues = {queue};
    ASSERT_TRUE(AddPrinterQueue(spoolertest::TestDriver(), queue));
    // Shared before: an empty share name switches sharing off.
    {
        // Puts the queue into the state that the second apply has to undo: shared, with the
        // processor in another spelling and RAW only. Without this round the later checks for "not
        // shared" and "not RAW only" could pass on an untouched queue.
        TChangePrinterInfo share;
        share.OrgName = queue;
        share.ShareName = L"orvshare";
        share.Process = L"winprint";  // another case than WinPrint: RAW only
        ASSERT_TRUE(ApplyChangePrinterInfo(share).All());
        const auto info = ReadPrinterInfo2(queue);
        ASSERT_TRUE(info);
        // The flag and the name are checked separately, because a queue can keep a share name
        // without being shared.
        EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_SHARED);
        EXPECT_EQ(info->ShareName, L"orvshare");
        EXPECT_EQ(info->PrintProcessor, L"winprint");
        EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY);
        EXPECT_EQ(info->PortName, L"LPT1:");  // an empty port never exists: the port stays
    }

    TChangePrinterInfo change;
    change.OrgName = queue;
    change.NewName = queue;  // the same name is no rename
    // The prefix asks for the port to be created if needed and is not part of its name: the queue
    // ends up on the bare path.
    change.Port = L"addlocal:" + port;
    change.bSetDefault = true;
    change.DefaultForm = L"Letter";
    // Shows that the port is new, so finding it afterwards proves that the apply created it.
    ASSERT_FALSE(PortExists(port));
    ASSERT_TRUE(ApplyChangePrinterInfo(change).All());
    EXPECT_EQ(GetLastError(), 0u);

    std::wstring defaultName;
    EXPECT_TRUE(GetDefaultPrinterName(defaultName));
    EXPECT_EQ(defaultName, queue);
    EXPECT_TRUE(PortExists(port));
    // Read again from the spooler, as the record from the first round is out of date.
    const auto info = ReadPrinterInfo2(queue);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->PortName, port);
    EXPECT_FALSE(info->Attributes & PRINTER_ATTRIBUTE_SHARED);
    // The change names no processor, and the queue still moves from winprint to WinPrint; with
    // that exact spelling the RAW only flag goes too.
    EXPECT_EQ(info->PrintProcessor, L"WinPrint");
    EXPECT_FALSE(info->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY);
}

// The form goes into the queue's default document settings only where the
// driver hands those out; else the settings the queue has stay as they are.
TEST_F(OfflineInstall, ApplyWritesTheFormOnlyWhereTheDriverGivesItsSettings) {
    ASSERT_FALSE(spoolertest::TestDriver().empty());
    // Each round makes a queue of its own, so the form written in the first cannot show up in the
    // second.
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "the driver gives its document settings" : "the driver gives none");
        const std::wstring queue = UniqueName(L"Orvandel form");
        m_cleanup.queues.push_back(queue);
        ASSERT_TRUE(AddPrinterQueue(spoolertest::TestDriver(), queue));
        // Taken before the apply, as the second round compares the form and the field flags with
        // these.
        const auto before = ReadPrinterInfo2(queue);
        ASSERT_TRUE(before);
        TChangePrinterInfo change;
        change.OrgName = queue;
        change.DefaultForm = L"Letter";
        {
            // Lives only for the apply, so the reads before and after it are made without the
            // changed driver answers.
            const spoolerfaults::TDocumentSettings driver(given);
            ASSERT_TRUE(driver.Installed());
            // Succeeds in both rounds: a driver without document settings is no error, the form is
            // just left out.
            ASSERT_TRUE(ApplyChangePrinterInfo(change).All());
        }
        const auto info = ReadPrinterInfo2(queue);
        ASSERT_TRUE(info);
        if (given) {
            // The record is a plain byte buffer; it must hold a whole DEVMODEW before it may be
            // read as one.
            ASSERT_GE(info->DevMode.size(), sizeof(DEVMODEW));
            const auto& dm = *reinterpret_cast<const DEVMODEW*>(info->DevMode.data());
            EXPECT_EQ(std::wstring(dm.dmFormName), L"Letter");
            // Only the form name is marked as set, so the record claims no value for paper size,
            // orientation or other fields.
            EXPECT_EQ(dm.dmFields, static_cast<DWORD>(DM_FORMNAME));
        } else {
            // The form the queue had stays (the spooler may rewrite the record's other bytes).
            ASSERT_GE(before->DevMode.size(), sizeof(DEVMODEW));
            ASSERT_GE(info->DevMode.size(), sizeof(DEVMODEW));
            const auto& was = *reinterpret_cast<const DEVMODEW*>(before->DevMode.data());
            const auto& dm = *reinterpret_cast<const DEVMODEW*>(info->DevMode.data());
            EXPECT_EQ(std::wstring(dm.dmFormName), std::wstring(was.dmFormName));
            // If the queue had started with Letter, the comparison above would hold even after a
            // write; this rules that out.
            EXPECT_NE(std::wstring(dm.dmFormName), L"Letter");
            EXPECT_EQ(dm.dmFields, was.dmFields);
        }
    }
}

TEST_F(OfflineInstall, ApplyMakesAQueueOutsideTheAnsiCodePageTheDefault) {
    const spoolertest::DefaultPrinterKept kept;
    ASSERT_FALSE(spoolertest::TestDriver().empty());
    const std::wstring queue = spoolertest::NameOutsideAnsi(L"Orvandel");
    // A precondition of the test: with a name that fits the code page, a path through ANSI calls
    // would pass as well.
    ASSERT_FALSE(spoolertest::FitsAnsiCodePage(queue));
    m_cleanup.queues = {queue};
    ASSERT_TRUE(AddPrinterQueue(spoolertest::TestDriver(), queue));
    TChangePrinterInfo change;
    change.OrgName = queue;
    change.bSetDefault = true;
    ASSERT_TRUE(ApplyChangePrinterInfo(change).All());
    std::wstring defaultName;
    EXPECT_TRUE(GetDefaultPrinterName(defaultName));
    // Characters lost on a detour through the code page would come back replaced, and the names
    // would differ.
    EXPECT_EQ(defaultName, queue);
}

TEST_F(OfflineInstall, ApplyRenamesTheQueue) {
    ASSERT_FALSE(spoolertest::TestDriver().empty());
    const std::wstring queue = UniqueName(L"Orvandel rename"), renamed = queue + L" new";
    // Lists the old name, which is what remains if the rename fails; the new one is removed in the
    // test itself.
    m_cleanup.queues = {queue};
    ASSERT_TRUE(AddPrinterQueue(spoolertest::TestDriver(), queue));
    TChangePrinterInfo change;
    change.OrgName = queue;
    change.NewName = renamed;
    // Kept for later, so that the renamed queue is removed before the result is judged.
    const bool applied = ApplyChangePrinterInfo(change).All();
    // Wine lists a renamed queue but can no longer open it: remove its registry entry.
    if (!spoolertest::DeleteQueue(renamed))
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"System\\CurrentControlSet\\Control\\Print\\Printers\\" + renamed).c_str());
    EXPECT_TRUE(applied);
    std::vector<std::wstring> printers;
    GetPrinterList(&printers);
    // A rename and not a copy: the new name is listed exactly once and the old one no more.
    EXPECT_EQ(std::count(printers.begin(), printers.end(), renamed), 1);
    EXPECT_EQ(std::count(printers.begin(), printers.end(), queue), 0);
}

TEST_F(OfflineInstall, ApplyKeepsAPortThatCannotBeFoundAndRefusesAMissingQueue) {
    ASSERT_FALSE(spoolertest::TestDriver().empty());
    const std::wstring queue = UniqueName(L"Orvandel apply port");
    m_cleanup.queues = {queue};
    ASSERT_TRUE(AddPrinterQueue(spoolertest::TestDriver(), queue));
    TChangePrinterInfo change;
    change.OrgName = queue;
    change.Port = UniqueName(L"ORVMISSING");  // not a local-port request: nothing is created
    change.Process = L"WinPrint";
    // An unknown port counts as no failure: the apply succeeds as a whole and the queue keeps the
    // port it had.
    ASSERT_TRUE(ApplyChangePrinterInfo(change).All());
    EXPECT_FALSE(PortExists(change.Port));
    EXPECT_EQ(GetPrinterPort(queue), L"LPT1:");

    // The same change again, now for a queue that does not exist and with the default requested,
    // so there is a later step that must not run.
    change.OrgName = UniqueName(L"Orvandel no such queue");
    change.bSetDefault = true;
    const TAppliedSettings missing = ApplyChangePrinterInfo(change);
    // The result keeps the steps apart: the settings were not written, the default was not set,
    // and the error tells why.
    EXPECT_FALSE(missing.Written);
    EXPECT_FALSE(missing.DefaultSet) << "a queue that cannot be opened is never made the default";
    EXPECT_NE(missing.Error, 0u);
}

}  // namespace
