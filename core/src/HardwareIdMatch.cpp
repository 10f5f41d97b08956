// Hardware-ID match and the instance-ID rules of the device search.
#include "core/HardwareIdMatch.h"

namespace core {
namespace {

// Next character of a zero-terminated multibyte text; 0 at its end.
unsigned NextChar(std::string_view text, size_t& i, const LeadByteTable& lead) {
    // At the end i does not move, so further calls keep giving 0.
    if (i >= text.size() || text[i] == '\0') return 0;
    const auto first = static_cast<unsigned char>(text[i]);
    if (!lead[first]) {
        ++i;
        return first;
    }
    // A lead byte with no second byte counts as the end of the text.
    if (i + 1 >= text.size() || text[i + 1] == '\0') return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    i += 2;
    // Both bytes form one value, 81 40 giving 0x8140, so a pair cannot equal a single byte.
    return (first << 8) | second;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// With no entry set, every byte is a character of its own.
LeadByteTable SingleByteCodePage() { return LeadByteTable{}; }

bool SameMultiByteText(std::string_view candidate, std::string_view wanted, const LeadByteTable& lead) {
    size_t i = 0, j = 0;
    for (;;) {
        const unsigned a = NextChar(candidate, i, lead);
        const unsigned b = NextChar(wanted, j, lead);
        if (a != b) return false;
        // Both texts must end together; a mere prefix differs at the point where one gives 0 and
        // the other does not.
        if (a == 0) return true;
    }
}

std::optional<size_t> FindHardwareIdMatch(std::string_view list, std::string_view wanted, const LeadByteTable& lead) {
    const size_t n = wanted.size();
    // This check also keeps the unsigned list.size() - n below from wrapping. At least one byte
    // must follow the wanted text, as the list holds the NUL that ends an entry.
    if (n == 0 || n >= list.size()) return std::nullopt;
    for (size_t p = 0; p < list.size() - n; ++p)
        if (SameMultiByteText(list.substr(p), wanted, lead)) return p;
    return std::nullopt;
}

// Without a NUL, find gives npos and the whole list is the first entry.
std::string_view FirstListEntry(std::string_view list) { return list.substr(0, list.find('\0')); }

std::string_view CutToBytes(std::string_view text, size_t maxBytes, const LeadByteTable& lead) {
    if (text.size() <= maxBytes) return text;
    size_t end = 0;
    while (end < maxBytes) {
        const size_t step = lead[static_cast<unsigned char>(text[end])] ? 2 : 1;
        // A two-byte character is taken whole or not at all. With a limit of 4, one single byte
        // and two pairs are cut to 3 bytes.
        if (end + step > maxBytes) break;
        end += step;
    }
    return text.substr(0, end);
}

void CopyToBuffer(char* buffer, size_t capacity, std::string_view text, const LeadByteTable& lead) {
    if (buffer == nullptr || capacity == 0) return;
    // One byte is held back for the closing NUL, so the buffer ends up terminated even when the
    // text is cut.
    const std::string_view cut = CutToBytes(text, capacity - 1, lead);
    cut.copy(buffer, cut.size());
    buffer[cut.size()] = '\0';
}

bool IsRootInstanceId(std::string_view instanceId) {
    static constexpr std::string_view root = "ROOT";
    if (instanceId.size() < root.size()) return false;
    // Only the ID is raised to capitals, so root must be written in capitals.
    for (size_t i = 0; i < root.size(); ++i)
        if (UpperAscii(instanceId[i]) != root[i]) return false;
    return true;
}

std::optional<std::string> PortNameForInstance(std::string_view instanceId) {
    // Each parallel instance maps to the same port name. For USB the last six characters are the
    // name: USB\X&USB001 gives USB001. Both prefixes are case-sensitive, unlike the ROOT test.
    if (instanceId.starts_with("LPT")) return std::string("LPT1:");
    // An instance ID that starts with "USB" is at least three characters long;
    // a shorter one than six gives what it has.
    if (instanceId.starts_with("USB")) return std::string(instanceId.substr(instanceId.size() < 6 ? 0 : instanceId.size() - 6));
    return std::nullopt;
}

}  // namespace core
