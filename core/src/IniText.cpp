// Parsing and lookup of an INI text held in memory.
#include "core/IniText.h"

namespace core {
namespace {

bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - 32);
        if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::wstring Unquoted(const std::wstring& v) {
    if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// What the profile functions take for a blank around names, values and
// lines: tab to carriage return, space, and ^Z (an old end-of-file mark).
bool IsProfileSpace(wchar_t c) { return (c >= L'\t' && c <= L'\r') || c == L' ' || c == 0x1A; }

std::wstring_view TrimProfileSpace(std::wstring_view s) {
    while (!s.empty() && IsProfileSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsProfileSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

TIniText::TIniText(std::wstring_view text) {
    m_sections.push_back({});
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = TrimProfileSpace(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        if (line.front() == L'[') {
            // Without a closing bracket the line is a key like any other.
            const size_t close = line.rfind(L']');
            if (close != std::wstring_view::npos && close > 0) {
                m_sections.push_back({std::wstring(TrimProfileSpace(line.substr(1, close - 1))), {}});
                continue;
            }
        }
        const size_t eq = line.find(L'=');
        Key key{std::wstring(TrimProfileSpace(line.substr(0, eq))), std::nullopt};
        if (eq != std::wstring_view::npos) key.value = std::wstring(TrimProfileSpace(line.substr(eq + 1)));
        m_sections.back().keys.push_back(std::move(key));
    }
}

std::vector<std::wstring> TIniText::SectionNames() {
    std::vector<std::wstring> names;
    names.reserve(m_sections.size());
    for (const auto& s : m_sections)
        if (!s.name.empty()) names.push_back(s.name);
    return names;
}

std::wstring TIniText::ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) {
    const std::wstring sectionName(TrimProfileSpace(section));
    const std::wstring keyName(TrimProfileSpace(key));
    for (const auto& s : m_sections) {
        if (!SameName(s.name, sectionName)) continue;
        for (const auto& k : s.keys) {
            if (!SameName(k.name, keyName)) continue;
            if (!k.value) return def;
            std::wstring value = TrimBlanks(Unquoted(*k.value));
            if (value.size() > kIniValueLimit) value.resize(kIniValueLimit);
            return value;
        }
        // Only the first section of a name is searched, as the profile functions do.
        return def;
    }
    return def;
}

}  // namespace core
