// INI files: read through the system profile functions at every lookup,
// or read once into memory with the same rules; and the file-system probe
// the entry rules use.
#pragma once
#include <string>
#include <vector>

#include "core/IniText.h"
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

// A file read once: UTF-16 with a byte-order mark, UTF-8 with one, or the
// system ANSI code page. A file that cannot be read reads as empty. A file
// that changes afterwards is not followed.
class TMemIniFile : public core::TIniText {
public:
    explicit TMemIniFile(const std::wstring& fileName);
};

class TFilePathProbe : public core::IPathProbe {
public:
    bool DirectoryExists(const std::wstring& path) override;
    bool FileExists(const std::wstring& path) override;
};
