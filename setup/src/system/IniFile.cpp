// INI reading through GetPrivateProfile*W, or once into memory.
#include "system/IniFile.h"

#include <windows.h>

#include "win/Files.h"

std::vector<std::wstring> TIniFile::SectionNames() {
    // The list comes back as names separated by zeros; a full buffer is
    // reported as size - 2, so grow until it fits.
    std::vector<wchar_t> buffer(4096);
    for (;;) {
        const DWORD n = ::GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()),
                                                         m_strFileName.c_str());
        if (n + 2 < buffer.size() || buffer.size() >= (1u << 24)) {
            std::vector<std::wstring> names;
            for (const wchar_t* p = buffer.data(); p < buffer.data() + n && *p; p += wcslen(p) + 1) names.emplace_back(p);
            return names;
        }
        buffer.resize(buffer.size() * 4);
    }
}

std::wstring TIniFile::ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) {
    wchar_t buffer[2048];
    const DWORD n = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), def.c_str(), buffer, 2048,
                                               m_strFileName.c_str());
    return core::TrimBlanks(std::wstring(buffer, n));
}

TMemIniFile::TMemIniFile(const std::wstring& fileName) : core::TIniText(win::ReadTextFile(fileName).value_or(L"")) {}

bool TFilePathProbe::DirectoryExists(const std::wstring& path) { return win::DirectoryExists(path); }
bool TFilePathProbe::FileExists(const std::wstring& path) { return win::FileExists(path); }
