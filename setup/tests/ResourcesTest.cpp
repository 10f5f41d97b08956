// What the installer carries: the embedded binaries, language files, logo and manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include "system/Packed.h"
#include "testing/WineTestEnv.h"
#include "win/Files.h"

namespace {

// Maps the executable as data and as an image resource, so none of its code runs and its bitness
// need not match the test's. Pointers from ResourceBytes lead into this mapping and die with the
// Module. A failed load leaves h null, which each test asserts against before reading.
struct Module {
    HMODULE h = nullptr;
    explicit Module(const std::wstring& path)
        : h(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~Module() { if (h) FreeLibrary(h); }
};

// A missing resource gives 0 just as an empty one would, so a size check is also a presence check.
DWORD ResourceSize(HMODULE m, const wchar_t* name, const wchar_t* type) {
    HRSRC r = FindResourceW(m, name, type);
    return r ? SizeofResource(m, r) : 0;
}

// Null when the resource is not found. The bytes carry no terminator, so their length has to come
// from ResourceSize.
const BYTE* ResourceBytes(HMODULE m, const wchar_t* name, const wchar_t* type) {
    HRSRC r = FindResourceW(m, name, type);
    return r ? static_cast<const BYTE*>(LockResource(LoadResource(m, r))) : nullptr;
}

TEST(SetupResources, CarriesEverythingItExtracts) {
    Module setup(testenv::WinePath(ORV_SETUP_EXE));
    ASSERT_NE(setup.h, nullptr) << GetLastError();
    // The libraries and the helper are packed and unpack to the built files byte for byte.
    const struct {
        const wchar_t* resource;
        const char* built;
    } embedded[] = {
        {L"DEVSETUPDLL", ORV_DEVSETUP32_DLL}, {L"DEVSETUP64DLL", ORV_DEVSETUP64_DLL}, {L"BRIDGE64EXE", ORV_BRIDGE64_EXE}};
    for (const auto& e : embedded) {
        SCOPED_TRACE(e.resource);
        // Type 10 is RT_RCDATA, raw bytes that the resource compiler stores unchanged.
        const DWORD size = ResourceSize(setup.h, e.resource, MAKEINTRESOURCEW(10));
        std::string built, unpacked;
        ASSERT_TRUE(win::ReadWholeFile(testenv::WinePath(e.built), built)) << e.built;
        ASSERT_TRUE(UnpackLznt1(ResourceBytes(setup.h, e.resource, MAKEINTRESOURCEW(10)), size, unpacked));
        EXPECT_EQ(unpacked.substr(0, 2), "MZ");
        // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes, not the binary
        // contents.
        EXPECT_TRUE(unpacked == built) << "unpacked " << unpacked.size() << " bytes, built " << built.size();
        // Packed data must stay below 70 percent: for 100,000 built bytes, 69,999 passes and
        // 70,000 fails.
        EXPECT_LT(size, built.size() * 7 / 10) << "packed to " << size << " of " << built.size() << " bytes";
    }
    for (const wchar_t* lang : {L"RC_STRINGS_INI_EN", L"RC_STRINGS_INI_CN", L"RC_STRINGS_INI_CHT"}) {
        // Must stop the test here: a missing file gives size 0 and a null pointer, which the reads
        // below would dereference.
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
    // Type 24 is RT_MANIFEST, and ID 1 is the one Windows applies to an executable's process.
    const DWORD n = ResourceSize(setup.h, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_GT(n, 0u);
    const std::string manifest(reinterpret_cast<const char*>(ResourceBytes(setup.h, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))), n);
    // These are plain text searches, so quoting, spacing and attribute order count too.
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    // Per-monitor scaling, with the older declaration for the systems before it.
    EXPECT_NE(manifest.find("<dpiAwareness>PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
    EXPECT_NE(manifest.find("<dpiAware>true/pm</dpiAware>"), std::string::npos);
}

// What is not a whole packed file is refused, not written out half.
TEST(SetupResources, APackedFileThatIsNotWholeIsRefused) {
    Module setup(testenv::WinePath(ORV_SETUP_EXE));
    ASSERT_NE(setup.h, nullptr) << GetLastError();
    const BYTE* p = ResourceBytes(setup.h, L"DEVSETUPDLL", MAKEINTRESOURCEW(10));
    const DWORD size = ResourceSize(setup.h, L"DEVSETUPDLL", MAKEINTRESOURCEW(10));
    ASSERT_NE(p, nullptr);
    // Starts non-empty so that the first refusal proves old output is cleared.
    std::string out = "left over";
    const std::string whole(reinterpret_cast<const char*>(p), size);
    std::string largerThanItIs = whole;
    // Byte 3 is the top byte of a little-endian 32-bit length, so 0x01 there adds 16,777,216.
    largerThanItIs[3] = 0x01;  // names 16 MB more than it holds
    for (const std::string& bad : {whole.substr(0, size / 2), whole.substr(0, 3), largerThanItIs, std::string(8, '\0')}) {
        EXPECT_FALSE(UnpackLznt1(bad.data(), bad.size(), out)) << bad.size() << " bytes";
        EXPECT_TRUE(out.empty());
    }
    // The untouched bytes still unpack, so the refusals above come from the damage alone.
    EXPECT_TRUE(UnpackLznt1(whole.data(), whole.size(), out));
}

}  // namespace
