// A test that installs the sample package's printers through the installer
// itself: the stand-in printer UI must be there, the sample's queues and
// drivers go again afterwards, the default printer is restored, and the
// device-install stand-ins are scripted (no printer attached at first).
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DevSetupFixture.h"
#include "EngineTestEnv.h"
#include "engine/DriverStaging.h"
#include "engine/InstallRecord.h"
#include "system/PrinterList.h"
#include "testing/WineTestEnv.h"
#include "win/Files.h"
#include "win/Registry.h"

namespace enginetest {

class SampleInstallTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PrintUiFixtureInstalled()) << "the stand-in printui.dll is missing: run scripts/wine-env.sh up";
        std::wstring previous;
        if (GetDefaultPrinterName(previous)) m_previousDefault = previous;
        for (const wchar_t* model : kModels) {
            m_cleanup.queues.push_back(model);
            m_cleanup.queues.push_back(std::wstring(model) + L" (Copy 1)");
            m_cleanup.drivers.push_back(model);
        }
        m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"3758096907");  // no printer attached
    }
    void TearDown() override {
        if (m_previousDefault) SetDefaultPrinterName(*m_previousDefault);
        // The staged copies and install records of the sample's models: the
        // next test starts without them (an install that failed after
        // staging leaves its copy, registered here or not).
        for (const wchar_t* model : kModels) {
            win::DeleteTree(DriverStagingFolder(L"Orvandel", model));
            DeleteInstallRecord(model);
        }
    }

    static void DeleteInstallRecord(const std::wstring& model) {
        const REGSAM view = testenv::On64BitWindows() ? KEY_WOW64_64KEY : 0;
        if (win::RegKey records = win::OpenRegKey(HKEY_LOCAL_MACHINE, kInstallRecordKey, KEY_ALL_ACCESS | view))
            ::RegDeleteTreeW(records.get(), model.c_str());
    }
    static std::optional<TInstallRecord> InstallRecordOf(const std::wstring& model) {
        return ReadInstallRecord(testenv::On64BitWindows() && sizeof(void*) == 4, model);
    }

    // The stand-in registers the staged INF of the model, as the system hands back an unchanged copy.
    void RegisterStaged(const std::wstring& model, const std::wstring& inf) {
        const std::wstring staging = DriverStagingFolder(L"Orvandel", model);
        m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", staging + L"\\" + inf);
        m_script.Set(L"ORV_FIXTURE_MODEL", model);
    }

    static constexpr const wchar_t* kModels[] = {L"Orvandel PT-200", L"Orvandel TH-80", L"Orvandel PT-200N",
                                                  L"Orvandel TH-58", L"Orvandel PT-300"};
    // The sample's printer names are fixed: installs of them take turns across test programs.
    spoolertest::DefaultPrinterLock m_lock;
    devsetuptest::Script m_script;
    SpoolerCleanup m_cleanup;
    std::optional<std::wstring> m_previousDefault;
};

}  // namespace enginetest
