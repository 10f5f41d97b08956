// The installer's command line and the language tables that follow from it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// What a run started with switches does instead of showing its windows.
enum class UnattendedAction { None, Install, Remove, List, Detect, Usage };

// A network printer's address for a raw TCP/IP port.
struct TcpTarget {
    std::wstring host;     // an IPv4 address or a DNS name, as given
    uint32_t number = 9100;
    bool operator==(const TcpTarget&) const = default;
};

// The switches for administrators, after the positional parameters.
struct UnattendedOptions {
    UnattendedAction action = UnattendedAction::None;
    std::wstring entry;     // /install: or /detect: an entry's index in Setup.Ini or its PrinterName
    std::wstring queue;     // /remove: the queue to delete with its driver
    std::wstring port;      // /port: the offline install's port
    std::optional<TcpTarget> tcp;  // /port:tcp: the network printer the offline install's port prints to
    bool reinstall = false; // /reinstall: install again even when the same driver is installed
    bool whatIf = false;    // /whatif: the plan of the install or removal, and nothing changed
    std::wstring logFile;   // /log: the log file, as given
    std::wstring listFile;  // /list: the listing's file; empty: the console
    bool quiet = false;     // /quiet: no window and no box at all
    bool noRestart = false; // /norestart: never restart Windows
    std::wstring error;     // what is wrong with the switches; empty when nothing is
};

struct StartupOptions {
    std::wstring language;   // "EN", "SC" or "TC" as given, or empty: the system decides
    bool managerMode = false; // the printer and port manager is the main window
    UnattendedOptions unattended;

    // Switches were given: the run is an unattended one (or a bad one).
    [[nodiscard]] bool Unattended() const noexcept {
        return unattended.action != UnattendedAction::None || !unattended.error.empty();
    }
};

// Parameters after the program name. The positional ones come first and
// end at the first switch (a parameter beginning with "/"): the first is a
// language when it is EN, SC or TC in any case; the second selects the
// manager only when at least two positional parameters are present; more
// are ignored. The switches follow; anything wrong with them is described
// in `unattended.error`.
StartupOptions ParseStartupOptions(const std::vector<std::wstring>& params);

// A port name an administrator may hand to the offline install: it goes
// into the printer UI's command line, so it must be passable there as one
// quoted argument (no double quote, no control character, no blank at
// either end) and be of a sensible length.
bool IsPassablePortName(const std::wstring& port);

// The value of /port:tcp:<host>[:<number>]. The host is an IPv4 address in
// dotted decimal (no leading zeros) or a DNS name (labels of letters, digits
// and inner hyphens, 1 to 63 characters, the last not all digits), at most 48
// characters, the port record's field; the number 1 to 65535, 9100 when left
// out. Nothing else passes.
std::optional<TcpTarget> ParseTcpTarget(std::wstring_view text);

// The name an unattended install gives a new port for the target:
// "IP_<host>", or "IP_<host>_<number>" for a number other than 9100.
std::wstring TcpPortName(const TcpTarget& target);

// "<host>:<number>", as the log and the plan name the printer.
std::wstring TcpTargetText(const TcpTarget& target);

// The switches, one a line, for the console, the log and the usage box.
std::wstring UnattendedUsage();

// Suffix of the embedded language file: from the language parameter when
// one was given, otherwise from the system language ("EN", "CN", "CHT").
std::wstring GetLangResourceSuffix(const std::wstring& separator, const std::wstring& language, uint16_t sysLangId);

// Suffix of the language-dependent Setup.Ini keys: always from the system language.
std::wstring GetLangKeySuffix(uint16_t sysLangId);

}  // namespace core
