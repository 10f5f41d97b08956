// An in-memory INI source with the system profile functions' rules:
// sections and keys without regard to case, first occurrence wins.
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/InstallInfos.h"
#include "core/ProfileSource.h"
#include "core/StartupOptions.h"

namespace fake {

class Profile : public core::IProfileSource {
public:
    // Lines of INI text: "[Section]" and "key=value".
    explicit Profile(const std::vector<std::wstring>& lines) {
        std::wstring section;
        for (const auto& line : lines) {
            if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
                section = line.substr(1, line.size() - 2);
                if (m_values.emplace(core::UpperAscii(section), Keys{}).second) m_sections.push_back(section);
                continue;
            }
            const auto eq = line.find(L'=');
            if (eq == std::wstring::npos) continue;
            m_values[core::UpperAscii(section)].emplace(core::UpperAscii(core::TrimBlanks(line.substr(0, eq))),
                                                        core::TrimBlanks(line.substr(eq + 1)));
        }
    }
    std::vector<std::wstring> SectionNames() override { return m_sections; }
    std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) override {
        ++reads;
        const auto s = m_values.find(core::UpperAscii(section));
        if (s == m_values.end()) return def;
        const auto k = s->second.find(core::UpperAscii(key));
        return k == s->second.end() ? def : k->second;
    }
    int reads = 0;

private:
    using Keys = std::map<std::wstring, std::wstring>;
    std::vector<std::wstring> m_sections;
    std::map<std::wstring, Keys> m_values;
};

// A file system of listed folders and files.
class Paths : public core::IPathProbe {
public:
    Paths(std::set<std::wstring> dirs, std::set<std::wstring> files) : m_dirs(std::move(dirs)), m_files(std::move(files)) {}
    bool DirectoryExists(const std::wstring& p) override { return m_dirs.count(p) != 0; }
    bool FileExists(const std::wstring& p) override { return m_files.count(p) != 0; }

private:
    std::set<std::wstring> m_dirs, m_files;
};

}  // namespace fake
