// Portable pieces of the installer's binding to the device-install library and its 64-bit bridge.
#include "core/DevSetupBinding.h"

#include <vector>

#include "core/ArgQuote.h"
#include "core/AsciiText.h"

namespace core {
namespace {

// The text after the "&" of the first `marker`, at most `count` characters.
std::wstring AfterMarker(std::wstring_view id, std::wstring_view marker, size_t count) {
    const size_t at = id.find(marker);
    if (at == std::wstring_view::npos) return {};
    // Skipping one character drops only the "&", so the result starts with the marker's own
    // letters and these use up part of the count.
    return std::wstring(id.substr(at + 1, count));
}

// Empty components are kept, which RootLength relies on: \\server\share\x gives "", "", server,
// share, x. The result holds at least one component, even for an empty path.
std::vector<std::wstring_view> SplitPath(std::wstring_view path) {
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find(L'\\', start);
        parts.push_back(path.substr(start, slash == std::wstring_view::npos ? std::wstring_view::npos : slash - start));
        if (slash == std::wstring_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// Components that make up the root: "C:" or "", "", server, share.
size_t RootLength(const std::vector<std::wstring_view>& parts) {
    return parts.size() >= 4 && parts[0].empty() && parts[1].empty() ? 4 : 1;
}

bool SameComponent(std::wstring_view a, std::wstring_view b) {
    return SameTextAscii(std::wstring(a), std::wstring(b));
}

// The bridge's own parser knows no escapes, so a path with a double quote
// is refused rather than escaped; it drops the quotes before it looks for
// switches, so a path starting with "/" would be read as one; and a zero
// would end the whole command line there.
std::optional<std::wstring> QuotedPath(std::wstring_view path) {
    // The explicit length 2 keeps the zero in the search set; built from the literal alone, the
    // view would end before it.
    if (path.find_first_of(std::wstring_view(L"\"\0", 2)) != std::wstring_view::npos || path.starts_with(L'/'))
        return std::nullopt;
    return QuoteArgument(path);
}

}  // namespace

// The searches are case-sensitive. A count of 6 leaves room for three characters after "USB", as
// in USB001, and a count of 4 leaves one after "LPT", where the colon is then added: LPT1 becomes
// "LPT1:". An id without a known marker gives an empty text.
std::wstring PortFromInstanceId(std::wstring_view instanceId) {
    if (instanceId.find(L"USBPRINT") != std::wstring_view::npos) return AfterMarker(instanceId, L"&USB", 6);
    if (instanceId.find(L"LPTENUM") != std::wstring_view::npos) {
        std::wstring port = AfterMarker(instanceId, L"&LPT", 4);
        return port.empty() ? port : port + L":";
    }
    return {};
}

// Climbs from the folder to the last shared component, then descends to the target: from C:\a\b to
// C:\a\c\x.inf gives ..\c\x.inf. Components are compared without regard to ASCII case, and the
// target's own spelling is kept.
std::wstring RelativePathFrom(std::wstring_view folder, std::wstring_view path) {
    while (folder.size() > 1 && folder.back() == L'\\') folder.remove_suffix(1);
    // The trailing backslashes had to go before the split, because each would leave an empty
    // component and add one "..\" too many.
    const auto base = SplitPath(folder);
    const auto target = SplitPath(path);
    const size_t root = RootLength(base);
    // No relative path leads to another drive or share, so the path comes back unchanged when the
    // roots differ, and also when nothing follows the root.
    if (RootLength(target) != root || target.size() <= root) return std::wstring(path);
    for (size_t i = 0; i < root; ++i)
        if (!SameComponent(base[i], target[i])) return std::wstring(path);
    // The last target component is never counted as shared, so the result always ends with the
    // target's name: C:\a seen from C:\a gives ..\a.
    size_t common = root;
    while (common < base.size() && common < target.size() - 1 && SameComponent(base[common], target[common])) ++common;
    std::wstring out;
    for (size_t i = common; i < base.size(); ++i) out += L"..\\";
    for (size_t i = common; i < target.size(); ++i) {
        out.append(target[i]);
        if (i + 1 < target.size()) out.push_back(L'\\');
    }
    return out;
}

// The id is put on the command line without quotes, so a blank would split it, a double quote
// would be dropped by the bridge's parser, and a leading "/" would turn it into a switch. An empty
// id would leave /HWID without a value.
bool HardwareIdFitsBridgeCommandLine(std::wstring_view hwid) {
    if (hwid.empty() || hwid.front() == L'/') return false;
    for (wchar_t c : hwid)
        if (c <= L' ' || c == L'"') return false;
    return true;
}

// Gives either a complete line or nothing: one unusable path or id refuses the whole request. The
// switch names must match those SwitchOf knows, apart from letter case.
std::optional<std::wstring> BuildBridgeCommandLine(const BridgeRequest& r) {
    if (!HardwareIdFitsBridgeCommandLine(r.hwid)) return std::nullopt;
    const auto bridge = QuotedPath(r.bridgePath), dll = QuotedPath(r.dll), inf = QuotedPath(r.inf);
    if (!bridge || !dll || !inf) return std::nullopt;
    std::wstring line = *bridge + L" /Handle " + std::to_wstring(r.ownerWindow) + L" /Dll " + *dll + L" /Inf " + *inf +
                        L" /HWID " + r.hwid;
    // An empty exchange file leaves /FindHWID out altogether.
    if (!r.exchangeFile.empty()) {
        const auto exchange = QuotedPath(r.exchangeFile);
        if (!exchange) return std::nullopt;
        line += L" /FindHWID " + *exchange;
    }
    return line;
}

// Reads a signed 64-bit decimal and keeps its low 32 bits, so a code written as a negative number
// comes back as its unsigned form: "-2146762496" gives 0x800B0100. Unlike ParseLeadingInt32, it
// rejects trailing characters and values out of range.
std::optional<uint32_t> ParseProbeResult(std::wstring_view text) {
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - L'0');
        // Tested before the multiplication, so value never exceeds 2^63, the magnitude of the
        // lowest negative number. After 922337203685477580 a digit 8 still passes and a 9 is
        // refused.
        if (value > (UINT64_C(9223372036854775808) - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // The exact value 2^63 passes the loop but is valid only behind a minus sign.
    if (!negative && value > UINT64_C(9223372036854775807)) return std::nullopt;
    // Negating in unsigned arithmetic also works for 2^63, which has no positive signed
    // counterpart.
    if (negative) value = ~value + 1;
    return static_cast<uint32_t>(value);
}

// A missing key and an unreadable value end alike: the default is the no-answer code as text,
// which parses back to itself, and a failed parse falls back to the same code.
uint32_t ReadProbeAnswer(IProfileSource& exchange) {
    const std::wstring none = std::to_wstring(kProbeNoAnswer);
    return ParseProbeResult(exchange.ReadString(L"Data", L"Ret", none)).value_or(kProbeNoAnswer);
}

}  // namespace core

namespace core {

// Sorts a code into installed, port check needed, or neither. Only a code without a case of its
// own is stored in result; the others leave that field at its initial value.
ProbeClass ClassifyProbeCode(uint32_t code) {
    constexpr uint32_t kNoSignature = 0x800B0100;    // TRUST_E_NOSIGNATURE
    constexpr uint32_t kNoCatalog = 0xE000022F;      // ERROR_NO_CATALOG_FOR_OEM_INF
    constexpr uint32_t kNoMoreItems = 259;
    ProbeClass c;
    switch (code) {
    case 0:
        c.installed = true;
        break;
    case 2:
    case 5:
    case kNoSignature:
    case kNoCatalog:
        c.checkPort = true;
        break;
    case kNoMoreItems:  // present, but never a reason for an offline install
        break;
    default:
        c.result = code;
    }
    return c;
}

}  // namespace core
