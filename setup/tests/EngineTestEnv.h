// Install-engine test helpers: the stand-in printer UI, a driver package of
// one model made from the sample, scripted environment switches.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "SetupProcess.h"
#include "SpoolerTestEnv.h"
#include "system/Restart.h"
#include "win/Files.h"
#include "win/Process.h"
#include "win/Text.h"

namespace enginetest {

// True when the system folder's printui.dll is the test stand-in
// (scripts/wine-env.sh installs it into the test prefixes).
inline bool PrintUiFixtureInstalled() {
    win::Library ui = win::LoadSystemLibrary(L"printui.dll");
    return ui && ::GetProcAddress(ui.get(), "OrvPrintUiFixture") != nullptr;
}

// An environment variable of this process (and so of the programs it
// starts), restored when the test ends.
class EnvSwitch {
public:
    EnvSwitch(const wchar_t* name, const std::wstring& value) : m_name(name) {
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    ~EnvSwitch() { ::SetEnvironmentVariableW(m_name, nullptr); }

private:
    const wchar_t* m_name;
};

// The command lines the stand-in printer UI was called with while this
// lives (in this process and the programs it starts), one a call.
class TPrintUiCalls {
public:
    TPrintUiCalls() : m_log(m_dir.Path() + L"\\printui-calls.txt"), m_switch(L"ORV_PRINTUI_LOG", m_log) {}
    std::vector<std::wstring> Lines() const {
        std::string bytes;
        std::vector<std::wstring> lines;
        if (!win::ReadWholeFile(m_log, bytes)) return lines;
        const std::wstring text = win::fromUtf8(bytes);
        for (size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find(L'\n', at);
            if (end == std::wstring::npos) end = text.size();
            lines.push_back(text.substr(at, end - at));
        }
        return lines;
    }

private:
    setuptest::TempFolder m_dir;
    std::wstring m_log;
    EnvSwitch m_switch;
};

inline std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out.push_back(static_cast<char>(c));
    return out;
}

// A driver package for one model: the sample's PT-200 GPD (with the version
// line given) and an INF listing the model, in a temporary folder. The data
// file's name is the package's own: the spooler keeps every driver's files
// in one folder, where tests running side by side would otherwise replace
// each other's GPD (and its version) or collide copying it.
class TDriverPackage {
public:
    explicit TDriverPackage(const std::wstring& model, const std::string& gpdVersion = "1.0.0.5")
        : m_model(model), m_dataFile(UniqueDataFile()) {
        const std::string m = Narrow(model), gpd = Narrow(m_dataFile);
        setuptest::WriteText(Inf(),
            "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\nProvider=%ProviderName%\r\n"
            "DriverVer=06/30/2013,1.0.0.5\r\n\r\n[Manufacturer]\r\n%ProviderName%=Orvandel,NTx86,NTamd64\r\n\r\n"
            "[Orvandel.NTx86]\r\n\"" + m + "\"=DRIVER,USBPRINT\\OrvandelTest\r\n\r\n"
            "[Orvandel.NTamd64]\r\n\"" + m + "\"=DRIVER,USBPRINT\\OrvandelTest\r\n\r\n"
            "[DRIVER]\r\nCopyFiles=DRIVERFILES\r\nDataFile=" + gpd + "\r\n\r\n[DRIVERFILES]\r\n" + gpd + "\r\n\r\n"
            "[Strings]\r\nProviderName=\"Orvandel\"\r\n");
        setuptest::WriteText(m_dir.Path() + L"\\" + m_dataFile,
            "*%\r\n*GPDSpecVersion: \"1.0\"\r\n*GPDFileVersion: \"" + gpdVersion + "\"\r\n*ModelName: \"" + m + "\"\r\n");
    }
    std::wstring Inf() const { return m_dir.Path() + L"\\OTEST.inf"; }
    const std::wstring& Model() const { return m_model; }
    const std::wstring& DataFile() const { return m_dataFile; }

private:
    static std::wstring UniqueDataFile() {
        static LONG made = 0;
        return L"OT" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::InterlockedIncrement(&made)) +
               L".GPD";
    }

    std::wstring m_model, m_dataFile;
    setuptest::TempFolder m_dir;
};

// Deletes the queues and then the drivers when the test ends.
struct SpoolerCleanup {
    std::vector<std::wstring> queues, drivers;
    ~SpoolerCleanup() {
        for (const auto& q : queues) spoolertest::DeleteQueue(q);
        // In each environment: a 32-bit test's own is the 32-bit one, but
        // the 64-bit bridge's stand-in adds the model's 64-bit driver.
        for (auto d : drivers)
            for (std::wstring environment : {L"Windows x64", L"Windows NT x86"})
                ::DeletePrinterDriverW(nullptr, environment.data(), d.data());
    }
};

}  // namespace enginetest
