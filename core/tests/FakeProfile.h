// Fixtures of the configuration tests: INI text given as lines, and a
// file system made of listed folders and files.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/IniText.h"
#include "core/InstallInfos.h"

namespace fake {

// INI text given as lines.
class Profile : public core::TIniText {
public:
    explicit Profile(const std::vector<std::wstring>& lines) : core::TIniText(Join(lines)) {}

private:
    static std::wstring Join(const std::vector<std::wstring>& lines) {
        std::wstring text;
        for (const auto& l : lines) text += l + L"\r\n";
        return text;
    }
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
