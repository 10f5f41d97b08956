// INI reading through GetPrivateProfile*W.
#include "IniFile.h"

#include <windows.h>

#include "win/Files.h"
#include "win/Handle.h"
#include "win/Text.h"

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

namespace {

std::wstring ReadTextFile(const std::wstring& fileName) {
    win::FileHandle f(::CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!f || !::GetFileSizeEx(f.get(), &size) || size.QuadPart > (64 << 20)) return {};
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() && !::ReadFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) return {};
    bytes.resize(got);
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                           (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        return text;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return win::fromUtf8(std::string_view(bytes).substr(3));
    return win::fromAnsi(bytes);
}

}  // namespace

TMemIniFile::TMemIniFile(const std::wstring& fileName) : core::TIniText(ReadTextFile(fileName)) {}

bool TFilePathProbe::DirectoryExists(const std::wstring& path) { return win::DirectoryExists(path); }
bool TFilePathProbe::FileExists(const std::wstring& path) { return win::FileExists(path); }
