// The release package read as Windows reads it: the driver INFs through
// SetupAPI, the version resources, the binaries setup.exe carries, and
// Setup.Ini through the profile functions and the installer's own reader.
#include <windows.h>
#include <setupapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "OrvVersion.h"
#include "core/IniText.h"
#include "core/InstallInfos.h"
#include "system/IniFile.h"
#include "system/Packed.h"
#include "testing/TempFiles.h"
#include "testing/WineTestEnv.h"
#include "win/Files.h"
#include "win/Text.h"

namespace {

// A Windows path, since the Win32 calls below take it, and without a trailing backslash: callers
// add their own, and the version check at the end of EveryBinaryShowsItsVersion compares the
// path's tail.
std::wstring PackageDir() { return testenv::WinePath(ORV_PACKAGE_DIR); }

// Windows and SetupAPI ignore case in file and section names, but std::set and == do not. File
// names are therefore lowered before they are stored and again before they are looked up.
std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(::towlower(c)); });
    return s;
}

// The length test comes first, because the subtraction would wrap around for a string shorter than
// the tail. The comparison respects case.
bool EndsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Names in a folder: its subfolders, or its files matching a pattern.
std::vector<std::wstring> List(const std::wstring& dir, const wchar_t* pattern, bool folders) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((dir + L"\\" + pattern).c_str(), &fd);
    // A missing folder and a folder without matches both give an empty list, so callers that need
    // entries must check for them.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const bool isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Skipping names with a leading dot drops "." and ".." along with folders such as ".git".
        if (isFolder == folders && fd.cFileName[0] != L'.') names.push_back(fd.cFileName);
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    // The search returns names in the file system's order; sorting makes the order of the cases
    // the same on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// ASSERT macros work only in functions returning void, so a failed read is recorded with EXPECT
// and the caller carries on with what it got.
std::string Bytes(const std::wstring& path) {
    std::string bytes;
    EXPECT_TRUE(win::ReadWholeFile(path, bytes)) << win::toUtf8(path);
    return bytes;
}

// The machine field of a PE image, 0 when the bytes are not one.
WORD Machine(const std::string& image) {
    // 64 bytes is the length of the DOS header. Its last field, the offset of the PE header, fills
    // bytes 0x3C to 0x3F, so the read below stays inside the image.
    if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') return 0;
    DWORD at = 0;
    memcpy(&at, image.data() + 0x3C, 4);
    // Six bytes must follow the offset: four of signature and two of machine. In an image of 100
    // bytes the highest offset accepted is 94. The subtraction can't wrap, as the size is at least
    // 64 here. The explicit length 4 keeps the two zero bytes in the string compared.
    if (at > image.size() - 6 || image.compare(at, 4, std::string("PE\0\0", 4)) != 0) return 0;
    WORD machine = 0;
    memcpy(&machine, image.data() + at + 4, 2);
    return machine;
}

// --- driver INFs ---------------------------------------------------------------

class TInf {
public:
    // SetupAPI parses the whole file here and signals failure with INVALID_HANDLE_VALUE, not null.
    // Check Valid() before anything else; ErrorLine() then tells where parsing stopped.
    explicit TInf(const std::wstring& path) {
        UINT errorLine = 0;
        m_h = ::SetupOpenInfFileW(path.c_str(), nullptr, INF_STYLE_WIN4, &errorLine);
        m_errorLine = errorLine;
    }
    ~TInf() {
        if (m_h != INVALID_HANDLE_VALUE) ::SetupCloseInfFile(m_h);
    }
    // The destructor closes the handle, so a copy would close it a second time.
    TInf(const TInf&) = delete;
    TInf& operator=(const TInf&) = delete;
    bool Valid() const { return m_h != INVALID_HANDLE_VALUE; }
    UINT ErrorLine() const { return m_errorLine; }

    // Asks twice: first for the length, which includes the terminator, then for the text. For
    // "abc" the size is 4, and the resize to 3 cuts the terminator off again. A field that can't
    // be read comes back empty. SetupAPI has already replaced %name% tokens with their text from
    // the Strings section.
    static std::wstring Field(INFCONTEXT& line, DWORD index) {
        DWORD size = 0;
        if (!::SetupGetStringFieldW(&line, index, nullptr, 0, &size) || size == 0) return {};
        std::wstring value(size, L'\0');
        if (!::SetupGetStringFieldW(&line, index, value.data(), size, &size)) return {};
        value.resize(size - 1);
        return value;
    }

    // Every line of a section (fields from 0, the key, on).
    std::vector<std::vector<std::wstring>> Lines(const std::wstring& section, const wchar_t* key = nullptr) const {
        // With a key only the lines having that key are returned, otherwise the whole section. A
        // missing section gives an empty list.
        std::vector<std::vector<std::wstring>> lines;
        INFCONTEXT line;
        if (!::SetupFindFirstLineW(m_h, section.c_str(), key, &line)) return lines;
        do {
            std::vector<std::wstring> fields;
            // The field count leaves out the key, which is field 0, hence the <= in the loop: "a =
            // b, c" counts 2 and yields {a, b, c}.
            const DWORD n = ::SetupGetFieldCount(&line);
            for (DWORD i = 0; i <= n; ++i) fields.push_back(Field(line, i));
            lines.push_back(std::move(fields));
        } while (key ? ::SetupFindNextMatchLineW(&line, key, &line) : ::SetupFindNextLine(&line, &line));
        return lines;
    }

    // SetupAPI compares keys without regard to case, so the lower-case names from CopiedFiles
    // match an INF that spells them differently.
    bool HasKey(const std::wstring& section, const std::wstring& key) const {
        INFCONTEXT line;
        return ::SetupFindFirstLineW(m_h, section.c_str(), key.c_str(), &line) != FALSE;
    }

private:
    HINF m_h = INVALID_HANDLE_VALUE;
    UINT m_errorLine = 0;
};

// One line of a models section: the key is the printer's name as the user sees it, the first value
// the section that installs it.
struct TModel {
    std::wstring name, installSection;
};

// The models of the INF's makers for one platform decoration ("NTamd64").
std::vector<TModel> Models(const TInf& inf, const std::wstring& decoration) {
    // A maker's line names a base section and then its platforms. "Maker = Models, NTx86, NTamd64"
    // arrives as {Maker, Models, NTx86, NTamd64}, so decorations start at index 2 and the 64-bit
    // models are read from [Models.NTamd64]. The whole decoration must match: one with a version
    // added, such as "NTamd64.6.1", is passed over.
    std::vector<TModel> models;
    for (const auto& maker : inf.Lines(L"Manufacturer")) {
        if (maker.size() < 2) continue;
        for (size_t i = 2; i < maker.size(); ++i)
            if (Lower(maker[i]) == Lower(decoration))
                for (const auto& line : inf.Lines(maker[1] + L"." + maker[i]))
                    if (line.size() >= 2) models.push_back({line[0], line[1]});
    }
    return models;
}

// The files an install section copies, in lower case.
std::set<std::wstring> CopiedFiles(const TInf& inf, const std::wstring& installSection) {
    // CopyFiles lists either single files, marked with @, or names of sections that list files.
    // "CopyFiles = @A.dll, Data" adds a.dll itself and then the files named in [Data]. The set
    // merges a file listed twice.
    std::set<std::wstring> files;
    for (const auto& copy : inf.Lines(installSection, L"CopyFiles"))
        for (size_t i = 1; i < copy.size(); ++i) {
            if (!copy[i].empty() && copy[i][0] == L'@') {
                files.insert(Lower(copy[i].substr(1)));
                continue;
            }
            // Field 1 of a file list line is the destination name, the one the file has once
            // installed.
            for (const auto& line : inf.Lines(copy[i]))
                if (line.size() >= 2) files.insert(Lower(line[1]));
        }
    return files;
}

// Expects names already in lower case, as CopiedFiles delivers them; ".INF" style capitals would
// not match the tail.
std::vector<std::wstring> IniFiles(const std::set<std::wstring>& files) {
    std::vector<std::wstring> inis;
    for (const auto& f : files)
        if (EndsWith(f, L".ini")) inis.push_back(f);
    return inis;
}

TEST(PackageDrivers, SixtyFourBitDriversCarryTheUiPlugInAndThirtyTwoBitOnesDoNot) {
    const std::wstring drivers = PackageDir() + L"\\Drivers";
    const auto folders = List(drivers, L"*", true);
    // Without this check an empty folder list would skip the loop and the test would pass having
    // looked at nothing. The checks on x64 and x86 below guard their loops in the same way.
    ASSERT_FALSE(folders.empty()) << "no driver folders in " << win::toUtf8(drivers);
    for (const auto& folder : folders) {
        const std::wstring dir = drivers + L"\\" + folder;
        const auto infs = List(dir, L"*.inf", false);
        // Exactly one INF per folder, because infs[0] is taken as the folder's driver from here
        // on.
        ASSERT_EQ(infs.size(), 1u) << win::toUtf8(dir);
        SCOPED_TRACE(win::toUtf8(folder + L"\\" + infs[0]));
        TInf inf(dir + L"\\" + infs[0]);
        ASSERT_TRUE(inf.Valid()) << "SetupAPI refuses it at line " << inf.ErrorLine() << ", error " << GetLastError();

        const auto x64 = Models(inf, L"NTamd64"), x86 = Models(inf, L"NTx86");
        ASSERT_FALSE(x64.empty());
        ASSERT_FALSE(x86.empty());
        for (const auto& model : x64) {
            SCOPED_TRACE(win::toUtf8(L"64-bit " + model.name));
            const auto files = CopiedFiles(inf, model.installSection);
            EXPECT_TRUE(files.count(L"drvpage.dll"));
            // The driver finds its plug-in through the configuration file among its files.
            const auto inis = IniFiles(files);
            ASSERT_EQ(inis.size(), 1u);
            // The profile function gets a full path, since it would look for a bare file name in
            // the Windows folder. A missing section or key leaves the text empty, and the
            // comparison fails.
            wchar_t config[MAX_PATH] = {};
            ::GetPrivateProfileStringW(L"OEMFiles", L"OEMConfigFile1", L"", config, MAX_PATH, (dir + L"\\" + inis[0]).c_str());
            EXPECT_EQ(Lower(config), L"drvpage.dll");
            // The plug-in's settings files, named as it looks for them in the driver folder.
            const size_t blank = model.name.find(L' ');
            // The part after the first blank, or the whole name if there is none: "Orvandel
            // PT-200" asks for orvandel pt-200.dat and pt-200_settings.dat. The plug-in host's
            // TestQueue forms its file names by the same rule.
            const std::wstring shortName = blank == std::wstring::npos ? model.name : model.name.substr(blank + 1);
            EXPECT_TRUE(files.count(Lower(model.name + L".Dat")));
            EXPECT_TRUE(files.count(Lower(shortName + L"_Settings.Dat")));
        }
        for (const auto& model : x86) {
            SCOPED_TRACE(win::toUtf8(L"32-bit " + model.name));
            const auto files = CopiedFiles(inf, model.installSection);
            // The 32-bit drivers must have neither the plug-in nor the configuration file that
            // would name it.
            EXPECT_FALSE(files.count(L"drvpage.dll"));
            EXPECT_TRUE(IniFiles(files).empty());
        }
        // Every file either platform copies lies in the folder and is on the source disk.
        for (const auto* models : {&x64, &x86})
            for (const auto& model : *models) {
                // A copy that can grow: the DataFile entry is a separate directive of the install
                // section, so its file is added to those from CopyFiles.
                auto files = CopiedFiles(inf, model.installSection);
                for (const auto& data : inf.Lines(model.installSection, L"DataFile"))
                    if (data.size() >= 2) files.insert(Lower(data[1]));
                EXPECT_GE(files.size(), 1u);
                for (const auto& f : files) {
                    SCOPED_TRACE(win::toUtf8(f));
                    EXPECT_TRUE(win::FileExists(dir + L"\\" + f));
                    // SetupAPI finds the disk of a file through this section, so a file that is
                    // present in the folder but not listed here would still fail to install.
                    EXPECT_TRUE(inf.HasKey(L"SourceDisksFiles", f));
                }
            }
    }
}

// --- binaries ------------------------------------------------------------------

struct TVersion {
    std::wstring fixed;    // "a.b.c.d" from the fixed part
    std::wstring product;  // the fixed product version
    std::wstring fileText, productText, originalName;
};

std::wstring Dotted(DWORD ms, DWORD ls) {
    return std::to_wstring(HIWORD(ms)) + L"." + std::to_wstring(LOWORD(ms)) + L"." + std::to_wstring(HIWORD(ls)) + L"." +
           std::to_wstring(LOWORD(ls));
}

// Returns false when the file has no version resource or no complete fixed part. Missing text
// entries don't count as failure; they come back as empty strings for the caller to compare.
bool ReadVersion(const std::wstring& path, TVersion& v) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT n = 0;
    // The query returns a pointer into block rather than a copy, so block must live until the last
    // value has been read.
    if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &n) || n < sizeof *fixed) return false;
    v.fixed = Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    v.product = Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    auto text = [&](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT chars = 0;
        // Reads just this one language and code page table; texts stored under another one come
        // back empty.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        return ::VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &chars) && value
                   ? std::wstring(value)
                   : std::wstring();
    };
    v.fileText = text(L"FileVersion");
    v.productText = text(L"ProductVersion");
    v.originalName = text(L"OriginalFilename");
    return true;
}

// setup.exe's embedded binaries, as it writes them into its workspace.
class PackageBinaries : public testing::Test {
protected:
    // Loaded as data, setup.exe runs no code and needs none of its imports, yet its resources can
    // be read. If the assertion fails, the test body is skipped but TearDown still runs, hence its
    // null check.
    void SetUp() override {
        m_setup = ::LoadLibraryExW((PackageDir() + L"\\setup.exe").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_setup, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (m_setup) ::FreeLibrary(m_setup);
    }
    // Unpacked, as the installer does (it carries them packed).
    std::string Resource(const wchar_t* name) {
        HRSRC r = ::FindResourceW(m_setup, name, MAKEINTRESOURCEW(10));
        // A missing resource gives no bytes; Machine then returns 0 and the comparison in the test
        // reports it.
        if (!r) return {};
        // The pointer leads into the loaded module: nothing is to be freed, and it is valid only
        // until TearDown releases setup.exe.
        const void* p = ::LockResource(::LoadResource(m_setup, r));
        std::string bytes;
        EXPECT_TRUE(p && UnpackLznt1(p, ::SizeofResource(m_setup, r), bytes)) << win::toUtf8(name);
        return bytes;
    }
    // The resource written to a fresh temporary file.
    std::wstring Extract(const wchar_t* name) {
        // The TempFile object stays in the fixture, so it lasts until the test has ended. The path
        // is returned by value, because a later Extract can make the vector move its elements.
        const std::wstring& path = m_extracted.emplace_back(L"opk").Path();
        const std::string bytes = Resource(name);
        EXPECT_TRUE(win::WriteWholeFile(path, bytes.data(), bytes.size()));
        return path;
    }

    HMODULE m_setup = nullptr;
    std::vector<testenv::TempFile> m_extracted;
};

struct TEmbeddedCase {
    const wchar_t* resource;
    const wchar_t* file;
    const char* shippedBuild;
    WORD machine;
};

TEST_F(PackageBinaries, SetupCarriesTheShippedLibrariesAndBridge) {
    const TEmbeddedCase cases[] = {
        {L"DEVSETUPDLL", L"devsetup.dll", ORV_REAL_DEVSETUP32, IMAGE_FILE_MACHINE_I386},
        {L"DEVSETUP64DLL", L"devsetup64.dll", ORV_REAL_DEVSETUP64, IMAGE_FILE_MACHINE_AMD64},
        {L"BRIDGE64EXE", L"bridge64.exe", ORV_REAL_BRIDGE64, IMAGE_FILE_MACHINE_AMD64},
    };
    // Two checks for each binary: the machine type catches a library packed under the wrong name,
    // the byte comparison one from another build.
    for (const auto& c : cases) {
        SCOPED_TRACE(win::toUtf8(c.file));
        const std::string bytes = Resource(c.resource);
        EXPECT_EQ(Machine(bytes), c.machine);
        // Byte for byte the deliverable's own build: no stand-in library rides along.
        EXPECT_TRUE(bytes == Bytes(testenv::WinePath(c.shippedBuild)));
    }
    // The installer itself is a 32-bit program, although it carries 64-bit binaries.
    EXPECT_EQ(Machine(Bytes(PackageDir() + L"\\setup.exe")), IMAGE_FILE_MACHINE_I386);
}

TEST_F(PackageBinaries, EveryBinaryShowsItsVersion) {
    // The empty wide literal next to the macro turns the narrow version text into a wide one when
    // the compiler joins the two.
    const std::wstring package = ORV_VERSION_TEXT L"";
    struct TCase {
        std::wstring path, fixed, product, originalName;
    };
    std::vector<TCase> cases = {
        {PackageDir() + L"\\setup.exe", package, package, L"setup.exe"},
        {PackageDir() + L"\\DER_ER.DLL", package, package, L"DER_ER.DLL"},
        {Extract(L"BRIDGE64EXE"), package, package, L"bridge64.exe"},
        // The device-install library keeps the numbers it has always had.
        {Extract(L"DEVSETUPDLL"), L"1.4.4.12", L"1.4.0.0", L"devsetup.dll"},
        {Extract(L"DEVSETUP64DLL"), L"1.4.4.12", L"1.4.0.0", L"devsetup64.dll"},
    };
    // Every driver folder has its own copy of the plug-in, and each copy is checked.
    for (const auto& folder : List(PackageDir() + L"\\Drivers", L"*", true))
        cases.push_back({PackageDir() + L"\\Drivers\\" + folder + L"\\drvpage.dll", package, package, L"drvpage.dll"});
    for (const auto& c : cases) {
        SCOPED_TRACE(win::toUtf8(c.path));
        TVersion v;
        ASSERT_TRUE(ReadVersion(c.path, v)) << GetLastError();
        // The numbers in the fixed part and the text entries are stored separately in the
        // resource, so both are compared with the same expected value.
        EXPECT_EQ(v.fixed, c.fixed);
        EXPECT_EQ(v.fileText, c.fixed);
        EXPECT_EQ(v.product, c.product);
        EXPECT_EQ(v.productText, c.product);
        EXPECT_EQ(v.originalName, c.originalName);
    }
    // The package folder shows the version too.
    EXPECT_TRUE(EndsWith(PackageDir(), L"-" + package));
}

// --- Setup.Ini -----------------------------------------------------------------

std::wstring SetupIni() { return PackageDir() + L"\\Setup.Ini"; }

TEST(PackageSetupIni, ShipsAsUtf16WithEveryValueOfItsSource) {
    const std::string shipped = Bytes(SetupIni());
    // Fatal, because the next two lines read bytes 0 and 1. FF FE is the mark of UTF-16 in
    // little-endian order, by which the profile functions recognise a Unicode file.
    ASSERT_GE(shipped.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(shipped[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(shipped[1]), 0xFE);

    // The UTF-8 source, read with the profile functions' rules, against
    // what the profile functions read from the shipped file.
    core::TIniText source(win::fromUtf8(Bytes(testenv::WinePath(ORV_SAMPLE_SOURCE_DIR) + L"\\Setup.Ini")));
    std::vector<wchar_t> buffer(65536);
    DWORD n = ::GetPrivateProfileSectionNamesW(buffer.data(), 65536, SetupIni().c_str());
    std::vector<std::wstring> sections;
    // The names stand one after another, each with its terminator, and an empty one ends the list:
    // "A\0B\0\0" gives A and B. They are copied out because the buffer is used again for the keys.
    for (const wchar_t* p = buffer.data(); p < buffer.data() + n && *p; p += wcslen(p) + 1) sections.push_back(p);
    // Compares the order as well as the names, and stops the test if they differ, since the loop
    // below looks up each section in the source.
    ASSERT_EQ(sections, source.SectionNames());
    int values = 0;
    for (const auto& section : sections) {
        // A null key asks for the names of all keys in the section, in the same zero-separated
        // form.
        n = ::GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer.data(), 65536, SetupIni().c_str());
        for (const wchar_t* key = buffer.data(); key < buffer.data() + n && *key; key += wcslen(key) + 1) {
            // The value needs a buffer of its own, as the loop is still walking the key names in
            // the shared one.
            wchar_t value[2048] = {};
            ::GetPrivateProfileStringW(section.c_str(), key, L"", value, 2048, SetupIni().c_str());
            EXPECT_EQ(value, source.ReadString(section, key, L"(missing in the source)")) << win::toUtf8(section + L"/" + key);
            ++values;
        }
    }
    // Guards against a listing that comes back nearly empty, which would let the loops pass
    // without comparing much.
    EXPECT_GT(values, 20);
    wchar_t value[2048] = {};
    ::GetPrivateProfileStringW(L"Orvandel TH-80", L"FunctionDescribe.SC", L"", value, 2048, SetupIni().c_str());
    // Compared with a literal instead of the source file, so an encoding mistake affecting both
    // readings alike would still show.
    EXPECT_STREQ(value, L"80 毫米热敏票据打印机。");
}

// The installer's reader takes each language's description from the shipped
// file, and every entry's driver folder and INF files are in the package.
TEST(PackageSetupIni, InstallerReadsEveryEntryInEachLanguage) {
    const struct {
        const wchar_t* suffix;
        const wchar_t* description;
    } cases[] = {
        {L"EN", L"24-pin flat-bed dot-matrix printer for passbooks and forms."},
        {L"SC", L"24 针平推式针式打印机，适用于存折和票据。"},
        {L"TC", L"24 針平推式點陣印表機，適用於存摺和票據。"},
    };
    for (const auto& c : cases)
        for (int winVer : {61, 62}) {
            SCOPED_TRACE(testing::Message() << win::toUtf8(c.suffix) << " on Windows " << winVer);
            TMemIniFile ini(SetupIni());
            TFilePathProbe paths;
            core::TInstallInfos infos;
            try {
                // The folder is passed with a trailing backslash here, unlike what PackageDir
                // returns.
                infos.LoadSettings(&ini, paths, {PackageDir() + L"\\", winVer, c.suffix});
            } catch (const core::EUserError& e) {
                // The installer's own error text becomes the failure message, and the test ends
                // there, as the entries can't be relied on after a failed load.
                FAIL() << win::toUtf8(e.Message());
            }
            // Fatal, so that entry 0 is sure to exist when it is read next.
            ASSERT_EQ(infos.Count(), 5);
            core::TRInstallInfo entry;
            infos.GetInstallInfo(0, entry);
            EXPECT_EQ(entry.FunctionDescribe, c.description);
            // From Windows 8 on the first entry installs its compatible driver.
            EXPECT_EQ(entry.PrinterName, winVer >= 62 ? L"Orvandel PT-200N" : L"Orvandel PT-200");
            for (int i = 0; i < infos.Count(); ++i) {
                infos.GetInstallInfo(i, entry);
                // The two INF paths are used just as the reader gives them, while the guide's name
                // is relative and gets the package folder put in front.
                EXPECT_TRUE(win::FileExists(entry.INF2K)) << win::toUtf8(entry.INF2K);
                EXPECT_TRUE(win::FileExists(entry.INFX64)) << win::toUtf8(entry.INFX64);
                EXPECT_TRUE(win::FileExists(PackageDir() + L"\\" + entry.InstallGuide)) << win::toUtf8(entry.InstallGuide);
            }
        }
}

}  // namespace
