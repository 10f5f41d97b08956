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

}  // namespace

TIniText::TIniText(std::wstring_view text) {
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring line = TrimBlanks(std::wstring(text.substr(pos, end - pos)));
        pos = end + 1;
        if (!line.empty() && line.back() == L'\r') line = TrimBlanks(line.substr(0, line.size() - 1));
        if (line.empty()) continue;
        if (line.front() == L'[') {
            const size_t close = line.find(L']');
            m_sections.push_back({TrimBlanks(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1)), {}});
            continue;
        }
        if (m_sections.empty() || line.front() == L';') continue;
        const size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) m_sections.back().values.emplace_back(line, L"");
        else m_sections.back().values.emplace_back(TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1)));
    }
}

std::vector<std::wstring> TIniText::SectionNames() {
    std::vector<std::wstring> names;
    names.reserve(m_sections.size());
    for (const auto& s : m_sections) names.push_back(s.name);
    return names;
}

std::wstring TIniText::ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) {
    for (const auto& s : m_sections) {
        if (!SameName(s.name, section)) continue;
        for (const auto& [k, v] : s.values) {
            if (!SameName(k, key)) continue;
            std::wstring value = TrimBlanks(Unquoted(v));
            if (value.size() > kIniValueLimit) value.resize(kIniValueLimit);
            return value;
        }
        // Only the first section of a name is searched, as the profile functions do.
        return def;
    }
    return def;
}

}  // namespace core
