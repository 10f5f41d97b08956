// INI files read through the system profile functions, and the file-system
// probe the entry rules use.
#pragma once
#include <string>
#include <vector>

#include "core/InstallInfos.h"
#include "core/ProfileSource.h"

class TIniFile : public core::IProfileSource {
public:
    explicit TIniFile(std::wstring fileName) : m_strFileName(std::move(fileName)) {}
    std::vector<std::wstring> SectionNames() override;
    // Values longer than 2047 characters are cut there, as the profile functions do.
    std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) override;
    const std::wstring& FileName() const noexcept { return m_strFileName; }

private:
    std::wstring m_strFileName;  // a full path: a bare name would mean the Windows folder
};

class TFilePathProbe : public core::IPathProbe {
public:
    bool DirectoryExists(const std::wstring& path) override;
    bool FileExists(const std::wstring& path) override;
};
