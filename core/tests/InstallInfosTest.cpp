// Setup.Ini entry rules: defaults, folder and link rules, the compatible
// swap and the configuration errors.
#include "core/InstallInfos.h"

#include <gtest/gtest.h>

#include "FakeProfile.h"

namespace {

using core::TEntryEnvironment;
using core::TInstallInfos;
using core::TRInstallInfo;

const std::wstring kProg = L"C:\\Pkg\\";

// The first list holds folders, the second files. The INF files directly in C:\Pkg let an entry
// with an empty DriverDir load. Nothing is listed inside New, although the compatible swap points
// to c.inf and d.inf there, so that test also shows that loading does not require those files.
fake::Paths PackagePaths() {
    return fake::Paths({L"C:\\Pkg", L"C:\\Pkg\\Drivers", L"C:\\Pkg\\New", L"C:\\Pkg\\Docs"},
                       {L"C:\\Pkg\\Drivers\\a.inf", L"C:\\Pkg\\Drivers\\b.inf", L"C:\\Pkg\\Docs\\guide.pdf",
                        L"C:\\Pkg\\a.inf", L"C:\\Pkg\\b.inf"});
}

// A minimal valid section followed by extra lines.
std::vector<std::wstring> Section(const std::wstring& name, std::vector<std::wstring> extra = {}) {
    // The positions matter, because tests overwrite lines by index: 0 is the header, 1 the name, 2
    // the hardware ID, 3 the driver folder, 4 and 5 the two INF files. New lines belong in extra,
    // which goes after these.
    std::vector<std::wstring> lines = {L"[" + name + L"]", L"PrinterName=Model 1", L"PrinterHWID=USBPRINT\\ORVM1",
                                       L"DriverDir=Drivers", L"INF.2K=a.inf", L"INF.X64=b.inf"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

// Entry 0 is copied into r, so the result outlives the local profile and entry list. The three
// context values are the program folder, the Windows version compared with CIDForVersion, and the
// language suffix of the keys.
TRInstallInfo LoadOne(const std::vector<std::wstring>& lines, TEntryEnvironment ctx = {kProg, 61, L"EN"}) {
    fake::Profile ini(lines);
    auto paths = PackagePaths();
    TInstallInfos infos;
    infos.LoadSettings(&ini, paths, ctx);
    TRInstallInfo r;
    infos.GetInstallInfo(0, r);
    return r;
}

// Returns the message of the configuration error. A load that unexpectedly succeeds gives "(no
// error)", which then fails the comparison in the calling test and shows up in its output.
std::wstring LoadError(const std::vector<std::wstring>& lines) {
    fake::Profile ini(lines);
    auto paths = PackagePaths();
    TInstallInfos infos;
    try {
        infos.LoadSettings(&ini, paths, {kProg, 61, L"EN"});
    } catch (const core::EConfigError& e) {
        return e.Message();
    }
    return L"(no error)";
}

TEST(InstallInfos, DefaultsOfAMinimalEntry) {
    const TRInstallInfo r = LoadOne(Section(L"P"));
    EXPECT_EQ(r.ViewMode, 1);
    EXPECT_EQ(r.Index, 0);
    EXPECT_EQ(r.CIDForVersion, 1024);  // no compatible name: the compatible driver never applies
    EXPECT_EQ(r.UninstallerOnRestart, L"C:\\Pkg\\I386\\VORadAdu.exe");
    EXPECT_EQ(r.PrintWidth, 110);
    EXPECT_EQ(r.PrinterType, L"Flat");
    EXPECT_EQ(r.DriverDir, L"C:\\Pkg\\Drivers");
    EXPECT_EQ(r.INF2K, L"C:\\Pkg\\Drivers\\a.inf");
    EXPECT_EQ(r.INFX64, L"C:\\Pkg\\Drivers\\b.inf");
    EXPECT_EQ(r.CompatibleDriverDir, L"*");
    // Built from the folder, a backslash and the INF name: the missing folder is "*" and the
    // missing name is empty, which leaves "*\". The compatible paths are filled in this way even
    // when the entry has no compatible driver.
    EXPECT_EQ(r.CompatibleINF2K, L"*\\");
    EXPECT_EQ(r.OfflineHWIDPre, L"SERENUM\\");
    EXPECT_EQ(r.FunctionDescribe, L"平推打印机");
    EXPECT_EQ(r.InstallGuide, L"ReadmeEN.txt");
    EXPECT_EQ(r.DefaultPort, L"USB");
    EXPECT_FALSE(r.PrinterManager || r.ForceOnlineCheck || r.QuiteMode || r.AlwaysSetDefault);
    EXPECT_TRUE(r.Button6Link.empty());
}

TEST(InstallInfos, NumbersDivisionAndBooleans) {
    struct Case { std::vector<std::wstring> extra; int viewMode; int index; bool manager; };
    // ViewMode and Index are both divided by ten: 20 gives 2, 9 gives 0, and -25 gives -2 where
    // rounding down would give -3. $1E is 30 and gives 3; 0x28 is 40 and gives 4. The default
    // ViewMode is 1 after the division. PrinterManager is true for any of the nonzero numbers
    // tried, negative ones included.
    const Case cases[] = {
        {{L"ViewMode=20", L"Index=30"}, 2, 3, false},
        {{L"ViewMode=2", L"Index=9"}, 0, 0, false},      // integer division, not the value itself
        {{L"ViewMode=-25", L"Index=$1E"}, -2, 3, false}, // truncation toward zero; "$" is hexadecimal
        {{L"ViewMode=", L"Index=0x28"}, 1, 4, false},    // an empty number is the default
        {{L"PrinterManager=1"}, 1, 0, true},
        {{L"PrinterManager=-3"}, 1, 0, true},
        {{L"PrinterManager=true"}, 1, 0, false},        // words are not numbers
        {{L"printermanager=0x1"}, 1, 0, true},          // keys in any case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.extra));
        const TRInstallInfo r = LoadOne(Section(L"P", c.extra));
        EXPECT_EQ(r.ViewMode, c.viewMode);
        EXPECT_EQ(r.Index, c.index);
        EXPECT_EQ(r.PrinterManager, c.manager);
    }
}

TEST(InstallInfos, FolderRule) {
    struct Case { const wchar_t* line; const wchar_t* dir; };
    const Case cases[] = {
        {L"DriverDir=Drivers\\", L"C:\\Pkg\\Drivers"},  // one trailing backslash dropped
        {L"DriverDir=Drivers", L"C:\\Pkg\\Drivers"},
        {L"DriverDir=", L"C:\\Pkg"},                    // empty: the program's own folder
        {L"DriverDir=\\", L"C:\\Pkg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir);
        auto lines = Section(L"P");
        lines[3] = c.line;
        EXPECT_EQ(LoadOne(lines).DriverDir, c.dir);
    }
}

TEST(InstallInfos, ConfigurationErrorsNameTheSection) {
    struct Case { int dropLine; std::wstring replacement; std::wstring message; };
    // The number is the index of the line in Section that gets replaced, and "x=1" stands in for a
    // key that is absent. Docs is an existing folder without a.inf, so that case passes the folder
    // check and fails on the INF file. A missing folder is reported as such, although its INF
    // files cannot be found either.
    const Case cases[] = {
        {1, L"PrinterName=", L"Printer A 配置文件出错，打印机名称不存在！"},
        {2, L"PrinterHWID=", L"Printer A 配置文件出错，没有指定打印机硬件ID！"},
        {3, L"x=1", L"Printer A 配置文件出错，指定的驱动程序文件夹不存在！"},  // no DriverDir key: "*"
        {3, L"DriverDir", L"Printer A 配置文件出错，指定的驱动程序文件夹不存在！"},  // no "=": no value either
        {3, L"DriverDir=Missing", L"Printer A 配置文件出错，指定的驱动程序文件夹不存在！"},
        {5, L"x=1", L"Printer A 配置文件出错，没有指定INF文件！"},            // INF.X64 missing
        {4, L"INF.2K=", L"Printer A 配置文件出错，没有指定INF文件！"},
        {4, L"INF.2K=nothere.inf", L"Printer A 指定的INF文件不存在！"},
        {3, L"DriverDir=Docs", L"Printer A 指定的INF文件不存在！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.dropLine << " made " << c.replacement);
        auto lines = Section(L"Printer A");
        // Replacing the line, not erasing it, keeps the other indexes valid and leaves exactly one
        // fault in the section.
        lines[static_cast<size_t>(c.dropLine)] = c.replacement;
        EXPECT_EQ(LoadError(lines), c.message);
    }
}

TEST(InstallInfos, FirstFaultySectionStopsTheLoading) {
    auto lines = Section(L"Good");
    auto bad = Section(L"Bad", {});
    bad[1] = L"PrinterName=";
    auto worse = Section(L"Worse");
    worse[2] = L"PrinterHWID=";
    // The order good, bad, worse is the point. The first section loads, the second fails on its
    // empty name, and the message must name "Bad", not the section after it, which has a different
    // fault.
    lines.insert(lines.end(), bad.begin(), bad.end());
    lines.insert(lines.end(), worse.begin(), worse.end());
    EXPECT_EQ(LoadError(lines), L"Bad 配置文件出错，打印机名称不存在！");
}

TEST(InstallInfos, CompatibleSwapAtTheVersionBoundary) {
    const auto lines = Section(L"P", {L"CompatibleName=Model 1 (8)", L"CompatibleID=USBPRINT\\ORVM1N",
                                      L"CIDForVersion=61", L"CompatibleDriverDir=New\\",
                                      L"CompatibleINF.2K=c.inf", L"CompatibleINF.X64=d.inf"});
    struct Case { int winVer; bool swapped; };
    // The compatible driver is used from CIDForVersion upwards, the boundary included: with 61 in
    // the file, 60 keeps the normal driver and 61 already swaps. The lines stay the same in all
    // four rounds, so the version alone makes the difference.
    for (const Case c : {Case{51, false}, Case{60, false}, Case{61, true}, Case{62, true}}) {
        SCOPED_TRACE(c.winVer);
        const TRInstallInfo r = LoadOne(lines, {kProg, c.winVer, L"EN"});
        EXPECT_EQ(r.PrinterName, c.swapped ? L"Model 1 (8)" : L"Model 1");
        EXPECT_EQ(r.PrinterHWID, c.swapped ? L"USBPRINT\\ORVM1N" : L"USBPRINT\\ORVM1");
        // The swap replaces the name, hardware ID, folder and both INF paths together. A mix would
        // pair one driver's hardware ID with the other's files. The trailing backslash of "New\"
        // is dropped, as it is for DriverDir.
        EXPECT_EQ(r.DriverDir, c.swapped ? L"C:\\Pkg\\New" : L"C:\\Pkg\\Drivers");
        EXPECT_EQ(r.INF2K, c.swapped ? L"C:\\Pkg\\New\\c.inf" : L"C:\\Pkg\\Drivers\\a.inf");
        EXPECT_EQ(r.INFX64, c.swapped ? L"C:\\Pkg\\New\\d.inf" : L"C:\\Pkg\\Drivers\\b.inf");
        EXPECT_EQ(r.CompatibleName, L"Model 1 (8)");  // the compatible fields keep their values
        EXPECT_EQ(r.CIDForVersion, 61);
    }
    // The default version is 62; without a compatible name the file's version has no effect.
    EXPECT_EQ(LoadOne(Section(L"P", {L"CompatibleName=M8"}), {kProg, 62, L"EN"}).PrinterName, L"M8");
    EXPECT_EQ(LoadOne(Section(L"P", {L"CompatibleName=M8"}), {kProg, 61, L"EN"}).PrinterName, L"Model 1");
    // Version 100 is above the 10 in the file, yet nothing is swapped, because the entry has no
    // CompatibleName. Otherwise the printer would end up with an empty name.
    EXPECT_EQ(LoadOne(Section(L"P", {L"CIDForVersion=10"}), {kProg, 100, L"EN"}).PrinterName, L"Model 1");
}

TEST(InstallInfos, LanguageKeysAndLinkRule) {
    // One set of lines is loaded for three languages, and the suffix picks the key. The links
    // cover each outcome: a web address is kept as written, an existing file or folder gets the
    // program folder in front, and a path that is neither becomes empty.
    const auto lines = Section(L"P", {L"FunctionDescribe.EN=English", L"FunctionDescribe.TC=繁體",
                                      L"FunctionDescribe=plain", L"Button2Link.TC=http://example.invalid/tc",
                                      L"Button3Link.TC=Docs\\guide.pdf", L"Button4Link.TC=Docs\\none.pdf",
                                      L"Button5Link.TC=Docs", L"Button2Link.EN=HtTpS://x.invalid",
                                      L"BGImage.TC=bg.png", L"InstallGuide.TC="});
    const TRInstallInfo tc = LoadOne(lines, {kProg, 61, L"TC"});
    EXPECT_EQ(tc.FunctionDescribe, L"繁體");
    EXPECT_EQ(tc.Button2Link, L"http://example.invalid/tc");
    EXPECT_EQ(tc.Button3Link, L"C:\\Pkg\\Docs\\guide.pdf");
    EXPECT_EQ(tc.Button4Link, L"");  // neither a file nor a folder: dropped
    EXPECT_EQ(tc.Button5Link, L"C:\\Pkg\\Docs");
    EXPECT_EQ(tc.BGImage, L"bg.png");
    EXPECT_EQ(tc.InstallGuide, L"");  // present but empty: no default

    // No line carries the suffix SC, so the built-in defaults apply even though TC, EN and bare
    // keys are there.
    const TRInstallInfo sc = LoadOne(lines, {kProg, 61, L"SC"});
    EXPECT_EQ(sc.FunctionDescribe, L"平推打印机");  // no fallback to another language or the bare key
    EXPECT_EQ(sc.InstallGuide, L"ReadmeEN.txt");
    // The test for a web address ignores case, and the link keeps the case it was written in.
    EXPECT_EQ(LoadOne(lines, {kProg, 61, L"EN"}).Button2Link, L"HtTpS://x.invalid");
}

TEST(InstallInfos, SectionsInFileOrderAndIndexError) {
    auto lines = Section(L"Zeta");
    auto second = Section(L"alpha", {L"ViewMode=20"});
    lines.insert(lines.end(), second.begin(), second.end());
    fake::Profile ini(lines);
    auto paths = PackagePaths();
    TInstallInfos infos;
    infos.LoadSettings(&ini, paths, {kProg, 61, L"EN"});
    ASSERT_EQ(infos.Count(), 2);
    // "Zeta" before "alpha" shows that entries keep the file's order. Sorting them would change
    // which entry an index means.
    EXPECT_EQ(infos.SectionNames()[0], L"Zeta");
    // A header without its closing bracket is a line of the entry above, not an entry.
    lines.insert(lines.begin() + 3, L"[Printer B");
    fake::Profile unclosed(lines);
    TInstallInfos sameTwo;
    // The unclosed header sits inside the Zeta section. Were it taken for a section, the list
    // would have three names, and the keys below it would be lost to Zeta, leaving that entry
    // without its driver folder.
    sameTwo.LoadSettings(&unclosed, paths, {kProg, 61, L"EN"});
    EXPECT_EQ(sameTwo.SectionNames(), infos.SectionNames());
    TRInstallInfo r;
    // Index 1 is the second section, whose ViewMode=20 divides to 2. The first has the default 1,
    // so the value tells the two entries apart.
    infos.GetInstallInfo(1, r);
    EXPECT_EQ(r.ViewMode, 2);
    // With two entries the valid indexes are 0 and 1, and these are the nearest values outside on
    // each side. The message gives the highest valid index, 1, not the count.
    for (int bad : {-1, 2}) {
        try {
            infos.GetInstallInfo(bad, r);
            ADD_FAILURE() << "no error for " << bad;
        } catch (const core::EConfigError& e) {
            EXPECT_EQ(e.Message(), core::IndexErrorText(1, bad));
        }
    }
    // With no entries the highest index is count minus one, so -1, and even index 0 is an error.
    TInstallInfos empty;
    try {
        empty.GetInstallInfo(0, r);
        ADD_FAILURE();
    } catch (const core::EConfigError& e) {
        EXPECT_EQ(e.Message(), L"获取设置组的时候超出索引，最大为-1，输入为0");
    }
}

}  // namespace
