// What the installer carries: the embedded binaries, language files, logo and manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include "testing/WineTestEnv.h"

namespace {

struct Module {
    HMODULE h = nullptr;
    explicit Module(const std::wstring& path)
        : h(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Module() { if (h) FreeLibrary(h); }
};

DWORD ResourceSize(HMODULE m, const wchar_t* name, const wchar_t* type) {
    HRSRC r = FindResourceW(m, name, type);
    return r ? SizeofResource(m, r) : 0;
}

const BYTE* ResourceBytes(HMODULE m, const wchar_t* name, const wchar_t* type) {
    HRSRC r = FindResourceW(m, name, type);
    return r ? static_cast<const BYTE*>(LockResource(LoadResource(m, r))) : nullptr;
}

TEST(SetupResources, CarriesEverythingItExtracts) {
    Module setup(testenv::WinePath(ORV_SETUP_EXE));
    ASSERT_NE(setup.h, nullptr) << GetLastError();
    for (const wchar_t* exe : {L"DEVSETUPDLL", L"DEVSETUP64DLL", L"BRIDGE64EXE"}) {
        SCOPED_TRACE(exe);
        ASSERT_GT(ResourceSize(setup.h, exe, MAKEINTRESOURCEW(10)), 1024u);
        const BYTE* p = ResourceBytes(setup.h, exe, MAKEINTRESOURCEW(10));
        EXPECT_EQ(p[0], 'M');
        EXPECT_EQ(p[1], 'Z');
    }
    for (const wchar_t* lang : {L"RC_STRINGS_INI_EN", L"RC_STRINGS_INI_CN", L"RC_STRINGS_INI_CHT"}) {
        ASSERT_GT(ResourceSize(setup.h, lang, MAKEINTRESOURCEW(10)), 2u);
        const BYTE* p = ResourceBytes(setup.h, lang, MAKEINTRESOURCEW(10));
        EXPECT_EQ(p[0], 0xFF);  // UTF-16 LE byte-order mark
        EXPECT_EQ(p[1], 0xFE);
    }
    EXPECT_GT(ResourceSize(setup.h, L"BM_LOGO_ORVANDEL", MAKEINTRESOURCEW(2)), 0u);
}

TEST(SetupResources, ManifestAsksForAdministratorCommonControls6AndPerMonitorScaling) {
    Module setup(testenv::WinePath(ORV_SETUP_EXE));
    ASSERT_NE(setup.h, nullptr) << GetLastError();
    const DWORD n = ResourceSize(setup.h, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_GT(n, 0u);
    const std::string manifest(reinterpret_cast<const char*>(ResourceBytes(setup.h, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))), n);
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    // Per-monitor scaling, with the older declaration for the systems before it.
    EXPECT_NE(manifest.find("<dpiAwareness>PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    EXPECT_NE(manifest.find("<dpiAware>true/pm</dpiAware>"), std::string::npos);
}

}  // namespace
