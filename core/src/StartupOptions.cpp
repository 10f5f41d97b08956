// The installer's command line and its language tables.
#include "core/StartupOptions.h"

#include <algorithm>

#include "core/ArgQuote.h"
#include "core/AsciiText.h"

namespace core {
namespace {

// Turns the installer's arguments into StartupOptions and picks the suffixes of its language
// tables. ParseStartupOptions takes the words before the first switch itself and hands the rest to
// ParseSwitches, which fills UnattendedOptions, keeps the first fault and checks the combination
// at the end. A /port:tcp: value goes through ParseTcpTarget, which leans on Decimal and
// ValidHost. With any fault the action is reset to None, so the error text has to be looked at to
// tell a bad command line from one without an action.
enum class Chinese { None, Traditional, Simplified };

// Compares whole language identifiers, so the bare primary Chinese language 0x0004 falls to None
// and the two suffix functions then answer with English.
Chinese ChineseKind(uint16_t langId) {
    switch (langId) {
    case 0x0404:  // Taiwan
    case 0x0C04:  // Hong Kong
    case 0x1404:  // Macao
        return Chinese::Traditional;
    case 0x0804:  // People's Republic of China
    case 0x1004:  // Singapore
        return Chinese::Simplified;
    default:
        return Chinese::None;
    }
}

}  // namespace

namespace {

bool HasControlCharacter(const std::wstring& s) {
    return std::any_of(s.begin(), s.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F; });
}

// Reads the switches from `params[first]` on into `o`; the first fault is
// the one described, and the rest is still read (so that a log file named
// after the fault gets the description).
void ParseSwitches(const std::vector<std::wstring>& params, size_t first, UnattendedOptions& o) {
    struct Seen {
        bool install = false, remove = false, detect = false, port = false, log = false, list = false, usage = false,
             quiet = false, noRestart = false, reinstall = false, whatIf = false;
    } seen;
    int actions = 0;
    auto fail = [&o](std::wstring text) {
        if (o.error.empty()) o.error = std::move(text);
    };
    for (size_t i = first; i < params.size(); ++i) {
        const std::wstring& p = params[i];
        if (p.empty() || p[0] != L'/') {
            fail(L"Unexpected argument \"" + p + L"\": switches begin with /.");
            continue;
        }
        // Just the first colon splits: /log:C:\a.txt gives the name /LOG and the value C:\a.txt,
        // and /port:tcp:prn:9101 keeps its later colons in the value.
        const size_t colon = p.find(L':');
        const std::wstring name = UpperAscii(p.substr(0, colon));
        const bool hasValue = colon != std::wstring::npos;
        const std::wstring value = hasValue ? p.substr(colon + 1) : std::wstring();
        // One switch of each name; a value only where one belongs, never empty.
        auto act = [&](UnattendedAction action) {
            // A later action overwrites an earlier one here; the count lets the check after the
            // loop refuse the pair.
            o.action = action;
            ++actions;
        };
        // True means that the caller may use the switch and its value. With wantsValue, /install
        // and /install: both fail, while an optional value lets bare /list pass but not /list:,
        // where the colon promises a file.
        auto take = [&](bool& flag, bool wantsValue, bool valueOptional = false) {
            if (flag) {
                fail(L"The switch " + name + L" is given twice.");
                return false;
            }
            flag = true;
            if (!wantsValue && hasValue) {
                fail(L"The switch " + name + L" takes no value.");
                return false;
            }
            if (wantsValue && !valueOptional && value.empty()) {
                fail(L"The switch " + name + L": needs a value.");
                return false;
            }
            if (hasValue && value.empty()) {
                fail(L"The switch " + name + L": needs a value after the colon.");
                return false;
            }
            if (HasControlCharacter(value)) {
                fail(L"The value of " + name + L" has a control character.");
                return false;
            }
            return true;
        };
        if (name == L"/INSTALL") {
            if (take(seen.install, true)) {
                o.entry = value;
                act(UnattendedAction::Install);
            }
        } else if (name == L"/REMOVE") {
            if (take(seen.remove, true)) {
                o.queue = value;
                act(UnattendedAction::Remove);
            }
        } else if (name == L"/DETECT") {
            if (take(seen.detect, true)) {
                o.entry = value;
                act(UnattendedAction::Detect);
            }
        } else if (name == L"/LIST") {
            if (take(seen.list, true, true)) {
                o.listFile = value;
                act(UnattendedAction::List);
            }
        } else if (name == L"/?") {
            if (take(seen.usage, false)) act(UnattendedAction::Usage);
        } else if (name == L"/PORT") {
            if (take(seen.port, true)) {
                if (UpperAscii(value.substr(0, 4)) == L"TCP:") {
                    o.tcp = ParseTcpTarget(std::wstring_view(value).substr(4));
                    if (!o.tcp)
                        fail(L"The network printer \"" + value.substr(4) +
                             L"\" is not a host name or an IPv4 address with an optional port number (1 to 65535).");
                } else {
                    o.port = value;
                    if (!IsPassablePortName(value)) fail(L"The port name \"" + value + L"\" cannot be used.");
                }
            }
        } else if (name == L"/LOG") {
            if (take(seen.log, true)) {
                if (value.find(L'"') != std::wstring::npos)
                    fail(L"The log file's name has a double quote.");
                else
                    o.logFile = value;
            }
        } else if (name == L"/QUIET") {
            if (take(seen.quiet, false)) o.quiet = true;
        } else if (name == L"/WHATIF") {
            if (take(seen.whatIf, false)) o.whatIf = true;
        } else if (name == L"/REINSTALL") {
            if (take(seen.reinstall, false)) o.reinstall = true;
        } else if (name == L"/NORESTART") {
            if (take(seen.noRestart, false)) o.noRestart = true;
        } else {
            fail(L"Unknown switch " + p.substr(0, colon) + L".");
        }
    }
    if (!o.error.empty()) return;
    // The count is settled first, so the later branches can take o.action as the one action given:
    // /list /port:LPT1: reaches the port check, while /install:0 /list stops at the count.
    if (actions == 0)
        fail(L"Nothing to do: name /install:, /remove:, /detect:, /list or /?.");
    else if (actions > 1)
        fail(L"Only one of /install:, /remove:, /detect:, /list and /? at a time.");
    else if (seen.port && o.action != UnattendedAction::Install)
        fail(L"The switch /port: belongs to /install:.");
    else if (seen.reinstall && o.action != UnattendedAction::Install)
        fail(L"The switch /reinstall belongs to /install:.");
    else if (seen.whatIf && o.action != UnattendedAction::Install && o.action != UnattendedAction::Remove)
        fail(L"The switch /whatif belongs to /install: or /remove:.");
}

}  // namespace

StartupOptions ParseStartupOptions(const std::vector<std::wstring>& params) {
    StartupOptions o;
    // Becomes the number of arguments before the first one that begins with a slash. An empty
    // argument counts as such a word, so it can hold the place of the language.
    size_t positional = 0;
    while (positional < params.size() && !(params[positional].size() > 0 && params[positional][0] == L'/')) ++positional;
    if (positional >= 1) {
        const std::wstring first = UpperAscii(params[0]);
        // Kept as typed, so users of the field have to compare without regard to case, as
        // GetLangResourceSuffix does. Another word leaves the language unset without an error.
        if (first == L"EN" || first == L"SC" || first == L"TC") o.language = params[0];
    }
    if (positional >= 2) o.managerMode = SameTextAscii(params[1], L"MANAGER");
    // Without switches ParseSwitches is not called, so a plain start does not get its "Nothing to
    // do" fault.
    if (positional < params.size()) ParseSwitches(params, positional, o.unattended);
    // A faulty command line keeps no action, but a log file and quiet flag that were read stay
    // set.
    if (!o.unattended.error.empty()) o.unattended.action = UnattendedAction::None;
    return o;
}

bool IsPassablePortName(const std::wstring& port) {
    // Empty is refused first, since front() and back() below need a character.
    if (port.empty() || port.size() > 128) return false;
    if (port.front() == L' ' || port.back() == L' ') return false;
    return IsPassableArgument(port);
}

namespace {

// Empty text is no number; all_of alone would say true for it.
bool AllDigits(std::wstring_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// A decimal number without leading zeros, at most `max`.
std::optional<uint32_t> Decimal(std::wstring_view s, uint32_t max) {
    // Five digits keep n below 100000, so it cannot overflow before it is compared with max. A
    // single 0 passes, 080 does not.
    if (!AllDigits(s) || s.size() > 5 || (s.size() > 1 && s[0] == L'0')) return std::nullopt;
    uint32_t n = 0;
    for (wchar_t c : s) n = n * 10 + static_cast<uint32_t>(c - L'0');
    if (n > max) return std::nullopt;
    return n;
}

bool ValidHost(std::wstring_view host) {
    if (host.empty() || host.size() > 48) return false;
    std::vector<std::wstring_view> labels;
    // Empty labels are kept: a..b gives a, nothing and b, and a trailing dot gives an empty last
    // label, so both are refused below.
    for (size_t at = 0;;) {
        const size_t dot = host.find(L'.', at);
        labels.push_back(host.substr(at, dot == std::wstring_view::npos ? std::wstring_view::npos : dot - at));
        if (dot == std::wstring_view::npos) break;
        at = dot + 1;
    }
    // When every label is digits the text must be an IPv4 address and is not tried as a name:
    // three labels fail, and so does a label of 256 or 01.
    if (std::all_of(labels.begin(), labels.end(), AllDigits))
        return labels.size() == 4 &&
               std::all_of(labels.begin(), labels.end(), [](std::wstring_view l) { return Decimal(l, 255).has_value(); });
    for (const auto label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == L'-' || label.back() == L'-') return false;
        const bool letterDigitHyphen = std::all_of(label.begin(), label.end(), [](wchar_t c) {
            return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-';
        });
        if (!letterDigitHyphen) return false;
    }
    // An all-digit last label is refused, so prn.5 fails, and a dotted address with a letter in an
    // earlier part does not pass as a host name.
    return !AllDigits(labels.back());
}

}  // namespace

std::optional<TcpTarget> ParseTcpTarget(std::wstring_view text) {
    TcpTarget target;
    // Without a colon target.number keeps the value TcpTarget starts with. With two, as in
    // prn:1:2, the second ends up in the number text and Decimal refuses it.
    const size_t colon = text.find(L':');
    if (colon != std::wstring_view::npos) {
        const auto number = Decimal(text.substr(colon + 1), 65535);
        // Decimal allows 0, which is no usable port number.
        if (!number || *number == 0) return std::nullopt;
        target.number = *number;
        text = text.substr(0, colon);
    }
    if (!ValidHost(text)) return std::nullopt;
    target.host = std::wstring(text);
    return target;
}

// Port 9100 is left out: prn gives IP_prn, and with 9101 it gives IP_prn_9101. ValidHost allows no
// underscore, so for a parsed target the number cannot be confused with part of the host.
std::wstring TcpPortName(const TcpTarget& target) {
    return L"IP_" + target.host + (target.number == 9100 ? L"" : L"_" + std::to_wstring(target.number));
}

// Unlike TcpPortName this writes the number even when it is 9100, in the form ParseTcpTarget
// reads.
std::wstring TcpTargetText(const TcpTarget& target) { return target.host + L":" + std::to_wstring(target.number); }

// The text repeats by hand what ParseStartupOptions and ParseSwitches accept, so a changed switch
// has to be changed in both places.
std::wstring UnattendedUsage() {
    return L"Usage: setup.exe [EN|SC|TC] [MANAGER] [switches]\r\n"
           L"  /install:<entry>  install that entry of Setup.Ini (its index from 0, or its printer name) without the window\r\n"
           L"  /quiet            no window and no box: every question gets the unattended answer\r\n"
           L"  /port:<name>      the port for an offline install (instead of the detected USB port or LPT1:)\r\n"
           L"  /port:tcp:<host>[:<number>]  a raw TCP/IP port to that network printer (made or reused) for an offline install\r\n"
           L"  /reinstall        install again even when the same or a newer driver has a queue\r\n"
           L"  /remove:<queue>   delete that printer queue with its driver\r\n"
           L"  /norestart        never restart Windows\r\n"
           L"  /whatif           with /install: or /remove:, print what would be done, one line a step, and change nothing\r\n"
           L"  /log:<file>       append a log of the steps to that file\r\n"
           L"  /detect:<entry>   print whether that entry is installed (exit 0) or not (exit 1); changes nothing\r\n"
           L"  /list[:<file>]    describe the printers, ports, drivers and entries as JSON (to the console or the file)\r\n"
           L"  /?                show this text\r\n"
           L"Exit codes: 0 done, 3010 done and a restart is needed, 1641 restart started, 1602 cancelled,\r\n"
           L"1603 failed, 1618 another install is running, 87 a bad switch.\r\n";
}

// A given language wins over the system's, and one that is neither SC nor TC gives EN. With no
// language given, separator _ and 0x0C04 give _CHT.
std::wstring GetLangResourceSuffix(const std::wstring& separator, const std::wstring& language, uint16_t sysLangId) {
    if (!language.empty()) {
        const std::wstring l = UpperAscii(language);
        if (l == L"SC") return separator + L"CN";
        if (l == L"TC") return separator + L"CHT";
        return separator + L"EN";
    }
    switch (ChineseKind(sysLangId)) {
    case Chinese::Traditional: return separator + L"CHT";
    case Chinese::Simplified: return separator + L"CN";
    case Chinese::None: break;
    }
    return separator + L"EN";
}

// Answers with TC and SC, the command line's own words, where GetLangResourceSuffix uses CHT and
// CN, so the two results cannot be swapped.
std::wstring GetLangKeySuffix(uint16_t sysLangId) {
    switch (ChineseKind(sysLangId)) {
    case Chinese::Traditional: return L"TC";
    case Chinese::Simplified: return L"SC";
    case Chinese::None: break;
    }
    return L"EN";
}

}  // namespace core
