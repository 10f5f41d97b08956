// The scripted device-install libraries seen from the installer's tests: their paths, their script and their call log.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SetupProcess.h"
#include "engine/InstallContext.h"
#include "win/Text.h"

namespace devsetuptest {

// The stand-in this process loads itself, of an export set ("full", "bare").
inline std::wstring OwnFixture(const wchar_t* variant) {
    return testenv::WinePath(ORV_FIXTURE_DEVSETUP_DIR) + L"\\" + variant +
           (sizeof(void*) == 8 ? L"\\devsetup64.dll" : L"\\devsetup.dll");
}
// The 64-bit stand-in the bridge loads.
inline std::wstring BridgeFixture(const wchar_t* variant) {
    return testenv::WinePath(ORV_FIXTURE_DEVSETUP64_DIR) + L"\\" + variant + L"\\devsetup64.dll";
}
inline std::wstring Bridge() { return testenv::WinePath(ORV_BRIDGE64_EXE); }
// The real library of this process's kind.
inline std::wstring OwnDevSetup() { return testenv::WinePath(ORV_DEVSETUP_OWN); }

// An install context over the stand-ins: this process's own in-process and
// the 64-bit one through the real bridge, on Windows 7 without WOW64, for an
// entry with the hardware ID and INF given (both INF fields the same).
inline TInstallContext FixtureContext(const wchar_t* variant, const std::wstring& hwid, const std::wstring& inf) {
    TInstallContext ctx;
    ctx.Libraries = {OwnFixture(variant), BridgeFixture(variant), Bridge()};
    ctx.Windows = {61, false};
    ctx.Entry.PrinterHWID = hwid;
    ctx.Entry.INF2K = inf;
    ctx.Entry.INFX64 = inf;
    return ctx;
}

// Sets the stand-ins' script through this process's environment (a bridge
// inherits it) and reads the calls they logged.
class Script {
public:
    Script() : m_log(m_dir.Path() + L"\\calls.log") {
        Set(L"ORV_FIXTURE_DEVSETUP_LOG", m_log.c_str());
        for (const wchar_t* name : {L"ORV_FIXTURE_PROBE_RESULT", L"ORV_FIXTURE_INSTALL_RESULT", L"ORV_FIXTURE_LAST_ERROR",
                                    L"ORV_FIXTURE_FOUND_HWID", L"ORV_FIXTURE_FOUND_INSTANCE", L"ORV_FIXTURE_REGISTERED_INF",
                                    L"ORV_FIXTURE_CREATE_QUEUES", L"ORV_FIXTURE_MODEL"})
            Set(name, nullptr);
    }
    ~Script() { Set(L"ORV_FIXTURE_DEVSETUP_LOG", nullptr); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    void Set(const wchar_t* name, const wchar_t* value) { ::SetEnvironmentVariableW(name, value); }
    void Set(const wchar_t* name, const std::wstring& value) { Set(name, value.c_str()); }

    std::vector<std::wstring> Calls() const {
        std::vector<std::wstring> lines;
        FILE* f = ::_wfopen(m_log.c_str(), L"rb");
        if (!f) return lines;
        std::string text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(win::fromAnsi(text.substr(start, end - start)));
        }
        return lines;
    }
    // The logged calls whose line starts with the entry's name.
    std::vector<std::wstring> CallsOf(const std::wstring& entry) const {
        std::vector<std::wstring> found;
        for (const auto& line : Calls())
            if (line.rfind(entry + L" ", 0) == 0 || line == entry) found.push_back(line);
        return found;
    }
    void ClearLog() const { ::DeleteFileW(m_log.c_str()); }
    const std::wstring& Folder() const { return m_dir.Path(); }

private:
    setuptest::TempFolder m_dir;
    std::wstring m_log;
};

}  // namespace devsetuptest
