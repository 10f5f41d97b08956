// Driver staging under Program Files with the sample package: first install, unchanged, newer and older packages, unreadable dates, INF choice, names with and without a way out.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DevSetupFixture.h"
#include "EngineTestEnv.h"
#include "SpoolerTestEnv.h"
#include "core/InfVersion.h"
#include "engine/DriverStaging.h"
#include "engine/OfflineInstall.h"
#include "engine/OnlineInstall.h"
#include "system/PrinterQueues.h"
#include "win/Files.h"

namespace {

using devsetuptest::OwnFixture;
using setuptest::WriteText;
using setuptest::WriteUtf16;

std::wstring ProgramFilesX86() {
    wchar_t path[MAX_PATH + 1] = {};
    ::SHGetSpecialFolderPathW(nullptr, path, sizeof(void*) == 8 ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES, FALSE);
    return path;
}

std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    FILE* f = ::_wfopen(path.c_str(), L"rb");
    if (!f) return bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// The sample model's driver folder in a package of its own, a maker folder of
// this test alone under Program Files (removed at the end), and a scripted library.
class BufferDriver : public testing::Test {
protected:
    void SetUp() override {
        m_info.PrinterName = L"Orvandel PT-200";
        m_info.DriverDir = m_package.Path() + L"\\Drivers\\OPT200";
        m_info.INF2K = m_info.DriverDir + L"\\OPT200.inf";
        m_info.INFX64 = m_info.INF2K;
        ASSERT_TRUE(win::CopyTree(setuptest::SampleDir() + L"\\Drivers\\OPT200", m_info.DriverDir));
        m_maker = spoolertest::UniqueName(L"Orvandel Staging Test");
        m_staging = ProgramFilesX86() + L"\\" + m_maker + L"\\Printer Drivers\\Orvandel PT-200";
        // The system's copy of a registered INF, as the scripted library names it.
        m_registered = m_script.Folder() + L"\\oem12.inf";
        ASSERT_TRUE(::CopyFileW(SourceInf().c_str(), m_registered.c_str(), FALSE));
        m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", m_registered);
    }
    void TearDown() override { win::DeleteTree(ProgramFilesX86() + L"\\" + m_maker); }

    // On 64-bit Windows, as the installer mostly runs.
    TInstallContext Context(const std::wstring& maker, const std::wstring& dll = OwnFixture(L"full")) const {
        TInstallContext ctx;
        ctx.Entry = m_info;
        ctx.Manufactor = maker;
        ctx.Libraries.DevSetupDll = dll;
        ctx.Windows = {61, true};
        return ctx;
    }
    std::optional<std::wstring> Buffer(TBufferEnding ending, const std::wstring& dll = OwnFixture(L"full")) {
        return BufferDriverFiles(Context(m_maker, dll), ending);
    }
    std::wstring SourceInf() const { return m_info.DriverDir + L"\\OPT200.inf"; }
    std::wstring StagedInf() const { return m_staging + L"\\OPT200.inf"; }
    void SetSourceDriverVer(const char* value) {
        std::string text = ReadBytes(SourceInf());
        const size_t at = text.find("DriverVer=");
        text.replace(at, text.find_first_of("\r\n", at) - at, std::string("DriverVer=") + value);
        WriteText(SourceInf(), text);
    }

    devsetuptest::Script m_script;
    setuptest::TempFolder m_package;
    core::TRInstallInfo m_info;
    std::wstring m_maker, m_staging, m_registered;
};

TEST_F(BufferDriver, FirstInstallStagesTheWholeFolderAndRegistersTheRealLibrary) {
    ASSERT_FALSE(win::DirectoryExists(m_staging));
    // On 64-bit Windows the staging folder is the one of 32-bit programs.
    if (testenv::On64BitWindows()) {
        EXPECT_NE(m_staging.find(L"\\Program Files (x86)\\"), std::wstring::npos) << m_staging;
    }
    const std::wstring infFolder = [] {
        wchar_t windows[MAX_PATH] = {};
        ::GetWindowsDirectoryW(windows, MAX_PATH);
        return std::wstring(windows) + L"\\inf";
    }();
    const bool wasRegistered = win::FileExists(infFolder + L"\\OPT200.inf");
    const auto oemInf = Buffer(TBufferEnding::Classic, devsetuptest::OwnDevSetup());
    if (!wasRegistered) ::DeleteFileW((infFolder + L"\\OPT200.inf").c_str());
    ASSERT_TRUE(oemInf);
    for (const wchar_t* f : {L"OPT200.inf", L"OPT200.GPD", L"Orvandel PT-200.Dat", L"PT-200_Settings.Dat"})
        EXPECT_EQ(ReadBytes(m_staging + L"\\" + f), ReadBytes(m_info.DriverDir + L"\\" + f)) << f;
    // The system's copy in its INF folder (Wine keeps the INF's own name there).
    EXPECT_EQ(_wcsicmp(win::ExtractFileDir(*oemInf).c_str(), infFolder.c_str()), 0) << *oemInf;
}

TEST_F(BufferDriver, UnchangedPackageIsRegisteredAgainWithoutCopying) {
    EXPECT_EQ(Buffer(TBufferEnding::Classic), m_registered);
    WriteText(m_staging + L"\\left.txt", "left by an earlier run");
    ASSERT_TRUE(Buffer(TBufferEnding::Classic));
    EXPECT_TRUE(win::FileExists(m_staging + L"\\left.txt"));  // nothing deleted or refilled
    const auto registrations = m_script.CallsOf(L"DevSetup_RegistryInf");
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_TRUE(registrations[1].find(L"inf=" + StagedInf()) != std::wstring::npos) << registrations[1];
}

TEST_F(BufferDriver, NewerOrOlderPackageReplacesTheStagedCopy) {
    struct Case { const char* driverVer; bool replaced; };
    const Case cases[] = {
        {"06/30/2013,1.0.0.6", true},   // newer version
        {"06/30/2013,1.0.0.4", true},   // older version
        {"07/03/2013,1.0.0.5", true},   // same version, three days later
        {"07/01/2013,1.0.0.5", false},  // one day counts as the same package
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driverVer);
        ASSERT_TRUE(Buffer(TBufferEnding::Classic));  // staged from the sample as it is
        WriteText(m_staging + L"\\left.txt", "left by an earlier run");
        const std::string original = ReadBytes(SourceInf());
        SetSourceDriverVer(c.driverVer);
        WriteText(m_registered, ReadBytes(SourceInf()));  // the system's copy follows the source
        ASSERT_TRUE(Buffer(TBufferEnding::Classic));
        EXPECT_EQ(win::FileExists(m_staging + L"\\left.txt"), !c.replaced);
        EXPECT_EQ(ReadBytes(StagedInf()) == ReadBytes(SourceInf()), c.replaced);
        EXPECT_TRUE(win::FileExists(m_staging + L"\\OPT200.GPD"));
        WriteText(SourceInf(), original);
        win::DeleteTree(m_staging);
    }
}

// A copy that fails half-way (a file that cannot be read, before or after
// the INF in the folder's order) never stands as the staged package: the
// earlier copy, or none, stays; the next install copies the whole folder.
TEST_F(BufferDriver, AStagingCopyThatFailsHalfWayIsNeverTakenForWhole) {
    for (const char* name : {"aa_first.dat", "zz_last.dat"}) WriteText(m_info.DriverDir + L"\\" + std::wstring(name, name + std::strlen(name)), name);
    // The folder's own order decides which files are copied before the INF.
    std::vector<std::wstring> order;
    WIN32_FIND_DATAW fd;
    HANDLE find = ::FindFirstFileW((m_info.DriverDir + L"\\*").c_str(), &fd);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) order.emplace_back(fd.cFileName);
    } while (::FindNextFileW(find, &fd));
    ::FindClose(find);
    const auto inf = std::find(order.begin(), order.end(), L"OPT200.inf");
    ASSERT_NE(inf, order.end());

    struct Case {
        const char* name;
        std::wstring locked;  // the file that cannot be read during the copy
        bool stagedBefore;    // an earlier (older) copy is staged
    };
    std::vector<Case> cases;
    if (inf != order.begin()) cases.push_back({"a file before the INF, nothing staged", order.front(), false});
    if (inf + 1 != order.end()) {
        cases.push_back({"a file after the INF, nothing staged", order.back(), false});
        cases.push_back({"a file after the INF, an older copy staged", order.back(), true});
    }
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stagedInf;
        if (c.stagedBefore) {
            ASSERT_TRUE(Buffer(TBufferEnding::Classic));
            stagedInf = ReadBytes(StagedInf());
            SetSourceDriverVer("06/30/2013,1.0.0.6");
            WriteText(m_registered, ReadBytes(SourceInf()));
        }
        {
            const win::FileHandle locked(::CreateFileW((m_info.DriverDir + L"\\" + c.locked).c_str(), GENERIC_READ, 0,
                                                       nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(locked);
            EXPECT_THROW(Buffer(TBufferEnding::Classic), EStagingError);
        }
        EXPECT_FALSE(win::DirectoryExists(m_staging + L".~copy")) << "the half copy is removed";
        if (c.stagedBefore) {
            EXPECT_EQ(ReadBytes(StagedInf()), stagedInf) << "the earlier copy stays as it was";
        } else {
            EXPECT_FALSE(win::FileExists(StagedInf())) << "no INF stands for a package that is not whole";
        }

        ASSERT_TRUE(Buffer(TBufferEnding::Classic));
        for (const std::wstring& file : order)
            EXPECT_EQ(ReadBytes(m_staging + L"\\" + file), ReadBytes(m_info.DriverDir + L"\\" + file)) << file;
        EXPECT_FALSE(win::DirectoryExists(m_staging + L".~old"));
        win::DeleteTree(m_staging);
    }
}

TEST_F(BufferDriver, UnreadableDriverVerDateMeansCopyAgain) {
    // Same version in source and staged copy, so the dates decide, and one of them cannot be read.
    struct Case { const char* staged; const char* source; };
    const Case cases[] = {
        {"1.0.0.5", "1.0.0.5"},                        // no date at all, twice
        {"02/30/2013,1.0.0.5", "02/30/2013,1.0.0.5"},  // no such day
        {"06/30,1.0.0.5", "06/30/2013,1.0.0.5"},       // only the staged copy's date is unreadable
        {"06/30/2013,1.0.0.5", "2013-06-30,1.0.0.5"},  // only the source's
    };
    const std::string original = ReadBytes(SourceInf());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.staged) + " staged, " + c.source + " in the package");
        SetSourceDriverVer(c.staged);
        ASSERT_TRUE(Buffer(TBufferEnding::Skinned));
        WriteText(m_staging + L"\\left.txt", "left by an earlier run");
        SetSourceDriverVer(c.source);
        try {
            EXPECT_EQ(Buffer(TBufferEnding::Skinned), StagedInf());
        } catch (const core::EUserError& e) {
            ADD_FAILURE() << "the install failed: " << e.Message();
        }
        EXPECT_FALSE(win::FileExists(m_staging + L"\\left.txt"));
        EXPECT_EQ(ReadBytes(StagedInf()), ReadBytes(SourceInf()));
        WriteText(SourceInf(), original);
        win::DeleteTree(m_staging);
    }
}

TEST_F(BufferDriver, TheInfOfThisWindowsIsStaged) {
    // The two INF fields name different files of the driver folder.
    const std::wstring inf2k = m_info.DriverDir + L"\\OPT200_2K.inf";
    ASSERT_TRUE(::CopyFileW(SourceInf().c_str(), inf2k.c_str(), FALSE));
    m_info.INF2K = inf2k;
    m_info.INFX64 = SourceInf();
    m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", nullptr);
    struct Case { bool wow64; const wchar_t* inf; };
    const Case cases[] = {
        {true, L"OPT200.inf"},  // the 32-bit installer on 64-bit Windows
        // Without WOW64: 32-bit Windows for the shipped 32-bit program; a
        // 64-bit program only ever runs on 64-bit Windows.
        {false, sizeof(void*) == 8 ? L"OPT200.inf" : L"OPT200_2K.inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wow64 ? "WOW64" : "no WOW64");
        m_script.ClearLog();
        TInstallContext ctx = Context(m_maker);
        ctx.Windows.Wow64 = c.wow64;
        EXPECT_EQ(BufferDriverFiles(ctx, TBufferEnding::Skinned), m_staging + L"\\" + c.inf);
        const auto registrations = m_script.CallsOf(L"DevSetup_RegistryInf");
        ASSERT_EQ(registrations.size(), 1u);
        EXPECT_NE(registrations[0].find(L"inf=" + m_staging + L"\\" + c.inf), std::wstring::npos) << registrations[0];
    }
}

TEST_F(BufferDriver, EndingsChooseTheInfToInstall) {
    struct Case {
        TBufferEnding ending; const char* registered;  // "same", "longer" (rewritten, in UTF-16) or "none"
        const wchar_t* oemInf;                         // "registered", "staged", "source" or "" (none)
    };
    const Case cases[] = {
        {TBufferEnding::Classic, "same", L"registered"},
        {TBufferEnding::Classic, "longer", L"source"},  // rewritten on the way: the source folder's INF
        {TBufferEnding::Classic, "none", L""},
        {TBufferEnding::Skinned, "same", L"staged"},
        {TBufferEnding::Skinned, "longer", L"staged"},    // the skinned window compares the staged copy
        {TBufferEnding::Skinned, "none", L"staged"},
    };
    const std::string source = ReadBytes(SourceInf());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ending == TBufferEnding::Classic ? "classic" : "skinned")
                                        << ", registered copy: " << c.registered);
        const std::string kind = c.registered;
        if (kind == "none") {
            m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", nullptr);
        } else {
            m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", m_registered);
            if (kind == "same") WriteText(m_registered, source);
            else WriteUtf16(m_registered, win::fromAnsi(source) + L"; rewritten\r\n");
        }
        const std::wstring which = c.oemInf;
        const std::optional<std::wstring> expected = which == L"registered" ? m_registered
                                                     : which == L"staged"   ? StagedInf()
                                                     : which == L"source"   ? SourceInf()
                                                                            : std::optional<std::wstring>();
        EXPECT_EQ(Buffer(c.ending), expected);
    }
    // The skinned window also checks its own staged copy against the source.
    WriteText(StagedInf(), source + "; a line more\r\n");
    m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", m_registered);
    EXPECT_EQ(Buffer(TBufferEnding::Skinned), SourceInf());
}

TEST_F(BufferDriver, NamesThatWouldLeaveTheStagingFolderAreRefused) {
    // A folder that a name climbing out of the staging folder would reach.
    const std::wstring victim = ProgramFilesX86() + L"\\" + m_maker + L" victim";
    ASSERT_TRUE(win::ForceDirectories(victim));
    WriteText(victim + L"\\keep.txt", "keep");
    // The printer name is refused, or the maker name where the case says so, for the part given.
    struct Case { std::wstring maker; std::wstring printer; const wchar_t* part; bool makerRefused = false; };
    const Case cases[] = {
        {m_maker, L"..\\..\\..\\" + m_maker + L" victim", L".."},
        {m_maker, L"..", L".."},
        {m_maker, L"Orvandel/../../..", L".."},
        {m_maker, L"...", L"..."},  // the system drops trailing dots: the Printer Drivers folder itself
        {m_maker, L" ", L" "},
        {m_maker, L".", L"."},
        {m_maker, L"CON", L"CON"},
        {m_maker, L"Orvandel/nul.txt", L"nul.txt"},
        {m_maker, L"", L""},
        {m_maker, L"\\Orvandel", L""},  // absolute
        {m_maker, L"Orvandel\\", L""},
        {m_maker, L"Orvandel\\\\PT-200", L""},
        {m_maker, L"\\\\server\\share\\PT-200", L""},
        {m_maker, L"C:\\Orvandel", L"C:"},
        {m_maker, L"PT-200:stream", L"PT-200:stream"},
        {L"..", L"Orvandel PT-200", L"..", true},
        {m_maker + L"\\..\\" + m_maker + L" victim", L"x", L"..", true},
        {L"C:", L"Orvandel PT-200", L"C:", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maker + L" | " + c.printer);
        m_info.PrinterName = c.printer;
        try {
            BufferDriverFiles(Context(c.maker), TBufferEnding::Classic);
            ADD_FAILURE() << "no failure";
        } catch (const EStagingError& e) {
            EXPECT_EQ(e.Message(), std::wstring(L"The ") + (c.makerRefused ? L"maker" : L"printer") + L" name \"" +
                                       (c.makerRefused ? c.maker : c.printer) +
                                       L"\" cannot be used inside the staging folder: \"" + c.part +
                                       L"\" is not an ordinary folder or file name, so the driver files are not staged.");
        }
    }
    EXPECT_TRUE(win::FileExists(victim + L"\\keep.txt"));
    EXPECT_FALSE(win::DirectoryExists(ProgramFilesX86() + L"\\" + m_maker));
    EXPECT_TRUE(m_script.CallsOf(L"DevSetup_RegistryInf").empty());
    win::DeleteTree(victim);
}

TEST_F(BufferDriver, ModelNamesWithASlashOrATrailingDotInstall) {
    ASSERT_TRUE(enginetest::PrintUiFixtureInstalled()) << "the stand-in printui.dll is missing: run scripts/wine-env.sh up";
    const std::wstring stem = spoolertest::UniqueName(L"Orvandel PT-200");
    // The staging folder below Printer Drivers: a "/" separates folders, as
    // the system reads it; trailing dots and blanks go, as the system drops
    // them from the last folder of a path (but not all of them from one further up).
    struct Case { std::wstring model, folder; };
    const Case cases[] = {
        {stem + L"/210", stem + L"\\210"},
        {stem + L"A.", stem + L"A"},
        {stem + L"B ", stem + L"B"},
        {stem + L"C /210..", stem + L"C\\210"},
    };
    const std::wstring drivers = ProgramFilesX86() + L"\\" + m_maker + L"\\Printer Drivers\\";
    m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", nullptr);  // the staged INF is installed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        enginetest::SpoolerCleanup cleanup{{c.model}, {c.model}};
        enginetest::TDriverPackage package(c.model);
        m_info.PrinterName = c.model;
        m_info.DriverDir = win::ExtractFileDir(package.Inf());
        m_info.INF2K = m_info.INFX64 = package.Inf();
        const auto oemInf = Buffer(TBufferEnding::Skinned);
        EXPECT_EQ(oemInf, drivers + c.folder + L"\\OTEST.inf");
        for (const std::wstring& file : {std::wstring(L"OTEST.inf"), package.DataFile()})
            EXPECT_TRUE(win::FileExists(drivers + c.folder + L"\\" + file)) << file;
        if (!oemInf) continue;
        // The printer UI finds the model in the staged INF and names the queue after it.
        const TUIAddPrinterResult added = UIAddPrinter({c.model, *oemInf, L"LPT1:"});
        EXPECT_EQ(added.Code, 0u);
        EXPECT_EQ(added.InstalledName, c.model);
        EXPECT_EQ(GetPrinterDriverName(c.model), c.model);
    }
    // Nothing else was made beside the models' folders.
    std::vector<std::wstring> made;
    WIN32_FIND_DATAW fd;
    const HANDLE find = ::FindFirstFileW((drivers + L"*").c_str(), &fd);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do
        if (fd.cFileName[0] != L'.') made.emplace_back(fd.cFileName);
    while (::FindNextFileW(find, &fd));
    ::FindClose(find);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::wstring>{stem, stem + L"A", stem + L"B", stem + L"C"}));
}

TEST_F(BufferDriver, InfCompareVersionReadsTheFiles) {
    const std::wstring other = m_package.Path() + L"\\other.inf";
    WriteUtf16(other, L"[Version]\r\nDriverVer=06/30/2013,1.0.0.12\r\n");
    EXPECT_EQ(InfCompareVersion(other, SourceInf()), 1);   // a UTF-16 INF against an ANSI one
    EXPECT_EQ(InfCompareVersion(SourceInf(), other), -1);
    EXPECT_EQ(InfCompareVersion(SourceInf(), SourceInf()), 0);
    EXPECT_EQ(InfCompareVersion(SourceInf(), m_package.Path() + L"\\missing.inf"), core::kInfFileMissing);
    EXPECT_EQ(InfCompareVersion(m_package.Path(), SourceInf()), core::kInfFileMissing);  // a folder is no INF
    WriteText(other, "[Version]\r\nSignature=\"$Windows NT$\"\r\n");
    const std::wstring zero = m_package.Path() + L"\\zero.inf";
    WriteText(zero, "[Version]\r\nDriverVer=06/30/2013,0.0.0.0\r\n");
    try {
        InfCompareVersion(other, zero);
        ADD_FAILURE() << "no error";
    } catch (const core::EInfVersionError& e) {
        EXPECT_EQ(e.Message(), L"Inf DriverVer Format Error: INF1<> INF2<06/30/2013>");
    }
}

TEST_F(BufferDriver, TextFilesAreDecodedByTheirByteOrderMark) {
    const std::wstring f = m_package.Path() + L"\\t.txt";
    struct Case { const char* what; std::string bytes; std::wstring text; };
    const Case cases[] = {
        {"ANSI", "abc\r\n", L"abc\r\n"},
        {"UTF-8", "\xEF\xBB\xBF" "a\xC3\xA9", L"a\u00E9"},
        {"UTF-16 LE", std::string("\xFF\xFE" "a\0\x53\x62", 6), L"a\u6253"},
        {"UTF-16 BE", std::string("\xFE\xFF\0a\x62\x53", 6), L"a\u6253"},
        {"UTF-16 LE, odd last byte", std::string("\xFF\xFE" "a\0b", 5), L"a"},
        {"empty", "", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(f, c.bytes);
        EXPECT_EQ(win::ReadTextFile(f), c.text);
        EXPECT_EQ(TextFileLength(f), c.text.size());
    }
    EXPECT_EQ(win::ReadTextFile(m_package.Path() + L"\\missing.txt"), std::nullopt);
    EXPECT_FALSE(TextFileLength(m_package.Path() + L"\\missing.txt"));
}

}  // namespace
