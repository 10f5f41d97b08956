// Test queues in the Wine prefix's spooler: a small test driver, unique names and cleanup.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/PortMonitor.h"
#include "system/PrinterQueues.h"
#include "testing/NamedTestLock.h"
#include "testing/TempFiles.h"
#include "win/Files.h"
#include "win/Registry.h"
#include "win/Spooler.h"
#include "win/Text.h"

namespace spoolertest {

// A name no earlier run in the same prefix has used.
inline std::wstring UniqueName(const std::wstring& stem) {
    static unsigned serial = 0;
    return stem + L" " + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(::GetTickCount64()) +
           L"-" + std::to_wstring(++serial);
}

using testenv::NamedTestLock;

// Installs a driver of the given name whose files are three one-byte files;
// true when the spooler accepted it. Test programs running side by side
// write the same files: one at a time.
inline bool InstallTestDriver(const std::wstring& name) {
    const NamedTestLock lock(L"Local\\OrvandelTestDriverInstall");
    const std::wstring dir = testenv::TempDir() + L"orvandel-test-driver";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring driver = dir + L"\\orvtest.dll", data = dir + L"\\orvtest.gpd", config = dir + L"\\orvtestui.dll";
    for (const auto* f : {&driver, &data, &config})
        if (!win::WriteWholeFile(*f, "x", 1)) return false;  // the spooler only wants them to exist
    std::wstring driverName = name;
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = driverName.data();
    info.pDriverPath = driver.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    return ::AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES) != FALSE;
}

// The driver the tests' queues use, installed once per process.
inline const std::wstring& TestDriver() {
    static const std::wstring name = [] {
        const std::wstring n = L"Orvandel Test Driver";
        return InstallTestDriver(n) ? n : std::wstring();
    }();
    return name;
}

// For the tests that change or repair the default printer.
struct DefaultPrinterLock : NamedTestLock {
    DefaultPrinterLock() : NamedTestLock(L"Local\\OrvandelDefaultPrinterTests") {}
};

// Holds the default-printer lock and makes the default printer of the test's
// start the default again when the test ends (read and set through the
// spooler's own calls).
class DefaultPrinterKept {
public:
    DefaultPrinterKept() {
        wchar_t name[512] = {};
        DWORD size = 512;
        if (::GetDefaultPrinterW(name, &size)) m_name = name;
    }
    ~DefaultPrinterKept() {
        if (!m_name.empty()) ::SetDefaultPrinterW(m_name.c_str());
    }
    DefaultPrinterKept(const DefaultPrinterKept&) = delete;
    DefaultPrinterKept& operator=(const DefaultPrinterKept&) = delete;

private:
    DefaultPrinterLock m_lock;
    std::wstring m_name;
};

// A unique queue name that no ANSI code page holds: Chinese and Thai together.
inline std::wstring NameOutsideAnsi(const std::wstring& stem) {
    return UniqueName(stem + L" \u6253\u5370\u673A \u0E44\u0E17\u0E22");
}
inline bool FitsAnsiCodePage(const std::wstring& name) {
    BOOL lost = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.c_str(), -1, nullptr, 0, nullptr, &lost);
    return !lost;
}

// For the tests that start a document: two processes of one prefix that do
// it at the same time collide in Wine's spooler, and one of them fails.
struct PrintJobLock : NamedTestLock {
    PrintJobLock() : NamedTestLock(L"Local\\OrvandelPrintJobTests") {}
};

inline bool DeleteQueue(const std::wstring& name) {
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    win::PrinterHandle h = win::OpenPrinterHandle(name.c_str(), &all);
    return h && ::DeletePrinter(h.get());
}

// Deletes the named queues when the test ends, whatever its outcome.
struct QueueCleanup {
    std::vector<std::wstring> names;
    ~QueueCleanup() {
        for (const auto& n : names) DeleteQueue(n);
    }
    // Makes a queue of that name through AddPrinterQueue (a failure fails the
    // test) and deletes it at the end; the name.
    std::wstring Add(const std::wstring& name, const std::wstring& driver = TestDriver()) {
        EXPECT_TRUE(AddPrinterQueue(driver, name)) << win::toUtf8(name) << ": " << ::GetLastError();
        names.push_back(name);
        return name;
    }
};

// Transceives with a port monitor by name, the input being a port name; the
// monitor's status (or the spooler's error when the call failed).
inline DWORD MonitorCommand(const wchar_t* monitorName, const wchar_t* command, const std::wstring& port) {
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    win::PrinterHandle monitor = win::OpenPrinterHandle(monitorName, &admin);
    if (!monitor) return ::GetLastError();
    DWORD needed = 0, status = ERROR_SUCCESS;
    if (!::XcvDataW(monitor.get(), command, reinterpret_cast<BYTE*>(const_cast<wchar_t*>(port.c_str())),
                    static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)), nullptr, 0, &needed, &status))
        return ::GetLastError();
    return status;
}

// The Local Port monitor (AddPort, DeletePort).
inline DWORD LocalPortCommand(const wchar_t* command, const std::wstring& port) {
    return MonitorCommand(L",XcvMonitor Local Port", command, port);
}

// Deletes the named local ports when the test ends. Wine's Local Port monitor
// lists its ports by index into the registry, without a lock: while another
// process deletes ports, a listing can skip some (a port that exists is not
// found, and adding it again is not refused). So the test programs sharing a
// prefix take turns: a cleanup holds the turn from its making until its ports
// are deleted.
struct PortCleanup {
    std::vector<std::wstring> names;
    NamedTestLock turn{L"Local\\OrvandelLocalPortTurn"};
    ~PortCleanup() {
        for (const auto& n : names) LocalPortCommand(L"DeletePort", n);
    }
    // Makes a Local Port monitor port of that name (a failure fails the test)
    // and deletes it at the end; the name.
    std::wstring Add(const std::wstring& name) {
        EXPECT_TRUE(AddLocalPort(name)) << win::toUtf8(name);
        names.push_back(name);
        return name;
    }
};

// Deletes the named Standard TCP/IP ports when the test ends.
struct TcpPortCleanup {
    std::vector<std::wstring> names;
    ~TcpPortCleanup() {
        // The test prefixes' stand-in monitor deletes a port by its name.
        for (const auto& n : names) MonitorCommand(L",XcvMonitor Standard TCP/IP Port", L"DeletePort", n);
    }
};

// What the stand-in Standard TCP/IP monitor stored for a port it made.
struct TcpPortSettings {
    std::wstring hostName, ipAddress;
    DWORD protocol = 0, portNumber = 0, snmpEnabled = 0;
};

inline std::optional<TcpPortSettings> TcpPortRecord(const std::wstring& port) {
    win::RegKey key = win::OpenRegKey(
        HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\" + port,
        KEY_READ);
    if (!key) return std::nullopt;
    auto text = [&](const wchar_t* name) {
        wchar_t value[256] = {};
        DWORD size = sizeof value - sizeof(wchar_t);
        ::RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
        return std::wstring(value);
    };
    TcpPortSettings s;
    s.hostName = text(L"HostName");
    s.ipAddress = text(L"IPAddress");
    s.protocol = win::ReadRegDword(key.get(), L"Protocol").value_or(0);
    s.portNumber = win::ReadRegDword(key.get(), L"PortNumber").value_or(0);
    s.snmpEnabled = win::ReadRegDword(key.get(), L"SNMP Enabled").value_or(1);
    return s;
}

}  // namespace spoolertest
