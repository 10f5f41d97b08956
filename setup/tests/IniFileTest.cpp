// Real Setup.Ini and language files read through the system profile functions and once into memory.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "SetupProcess.h"
#include "system/IniFile.h"

namespace {

using setuptest::TempFolder;

// Reads the same ini text in two ways, through the system's profile functions and from a copy held
// in memory, and requires the same answers. The tests write their text to a temporary folder, or
// take the shipped language files, and open each file with TIniFile and, for comparison, with
// TMemIniFile. Where the two are compared directly, no expected values are written down, because
// the system's answer is the reference. Check works through the interface both share and loads
// install entries from it, which also covers numbers, defaults and paths.
const wchar_t kEntry[] =
    L"[Printer One]\r\n"
    L"printername =  Model One  \r\n"
    L"PRINTERHWID=USBPRINT\\ORVONE\r\n"
    L"DriverDir=Drv\\\r\n"
    L"INF.2K=a.inf\r\nINF.X64=a.inf\r\n"
    L"ViewMode=$14\r\nIndex=0x1e\r\nPrintWidth=\r\n"
    L"PrinterManager=true\r\nQuiteMode=2\r\n"
    L"PrinterType=\r\n"
    L"FunctionDescribe.EN=\"Quoted text\"\r\n"
    L"[Printer Two]\r\nPrinterName=Model Two\r\nPrinterHWID=H2\r\nDriverDir=\r\nINF.2K=b.inf\r\nINF.X64=b.inf\r\n";

// dir comes without a trailing backslash; one is added for the settings, and the expected paths
// are built from dir as it is.
void Check(core::IProfileSource& ini, const std::wstring& dir) {
    TFilePathProbe paths;
    core::TInstallInfos infos;
    infos.LoadSettings(&ini, paths, {dir + L"\\", 61, L"EN"});
    ASSERT_EQ(infos.Count(), 2);
    EXPECT_EQ(infos.SectionNames()[1], L"Printer Two");
    core::TRInstallInfo r;
    infos.GetInstallInfo(0, r);
    EXPECT_EQ(r.PrinterName, L"Model One");
    // The file gives ViewMode as $14 and Index as 0x1e, so both ways of writing a hexadecimal
    // number have to be understood.
    EXPECT_EQ(r.ViewMode, 2);
    EXPECT_EQ(r.Index, 3);
    EXPECT_EQ(r.PrintWidth, 110);         // present but empty number: the default
    EXPECT_EQ(r.PrinterType, L"");        // present but empty text: empty, not the default
    EXPECT_FALSE(r.PrinterManager);       // a word is not a number
    // The file says 2: a number other than 1 can switch the mode on as well.
    EXPECT_TRUE(r.QuiteMode);
    EXPECT_EQ(r.FunctionDescribe, L"Quoted text");
    // "Drv\" loses its trailing backslash when it is joined to the folder. The second entry's
    // empty DriverDir gives the folder itself.
    EXPECT_EQ(r.DriverDir, dir + L"\\Drv");
    // r is used again, so a value that the second entry failed to overwrite would show up here.
    infos.GetInstallInfo(1, r);
    EXPECT_EQ(r.DriverDir, dir);
    EXPECT_EQ(r.INF2K, dir + L"\\b.inf");
}

TEST(IniFile, AnsiAndUtf16FilesReadAlike) {
    TempFolder dir;
    ::CreateDirectoryW((dir.Path() + L"\\Drv").c_str(), nullptr);
    // Both INFs lie where the entries point, each relative to its DriverDir: Drv\a.inf for the
    // first and b.inf for the second.
    for (const wchar_t* inf : {L"\\Drv\\a.inf", L"\\b.inf"}) setuptest::WriteText(dir.Path() + inf, "[Version]\r\n");

    std::string ansi;
    // The cast loses nothing because kEntry holds ASCII characters; a wider character would be cut
    // to its low byte.
    for (const wchar_t* p = kEntry; *p; ++p) ansi.push_back(static_cast<char>(*p));
    setuptest::WriteText(dir.Path() + L"\\ansi.ini", ansi);
    setuptest::WriteUtf16(dir.Path() + L"\\utf16.ini", kEntry);
    for (const wchar_t* name : {L"\\ansi.ini", L"\\utf16.ini"}) {
        SCOPED_TRACE(testing::Message() << (name[1] == L'a' ? "ANSI" : "UTF-16"));
        TIniFile system(dir.Path() + name);
        Check(system, dir.Path());
        TMemIniFile memory(dir.Path() + name);
        Check(memory, dir.Path());
    }
}

TEST(IniFile, ChineseValuesFromAUtf16File) {
    TempFolder dir;
    setuptest::WriteUtf16(dir.Path() + L"\\lang.ini", L"[DialogText]\r\nNoticeTitle=提示\r\nLong=" + std::wstring(3000, L'x') + L"\r\n");
    TIniFile ini(dir.Path() + L"\\lang.ini");
    // Section and key are asked for in another case than the file has, and must still be found.
    EXPECT_EQ(ini.ReadString(L"dialogtext", L"NOTICETITLE", L"d"), L"提示");
    EXPECT_EQ(ini.ReadString(L"DialogText", L"Missing", L"d"), L"d");
    EXPECT_EQ(ini.ReadString(L"DialogText", L"Long", L"d").size(), 2047u);  // cut at the profile functions' limit
}

// The file read once must answer every lookup as the profile functions do.
TEST(IniFile, MemoryCopyAnswersLikeTheProfileFunctions) {
    // Each odd line tries one rule of the lookup: spaces around names, a repeated key, matched and
    // unmatched quotes, a line without "=", an unclosed header, a second [Main], a section without
    // a name, and lines ended by a carriage return alone.
    const std::wstring text =
        L"loose=x\r\n[ Main ]\r\n  Name =  Model One  \r\nname=second\r\nQuoted=\"  in quotes  \"\r\n"
        L"Single='x'\r\nMixed=\"x'\r\nEmpty=\r\nEq=a=b\r\n\tTabbed\t=\tt\t\r\n"
        L"DriverDir\r\nDriverDir=a later line\r\n; Comment=c\r\n\x1a\v Spaced \f=\t v \x1a\r\n"
        L"[Unclosed\r\nInMain=x\r\n[Other]\r\nk=v\r\n"
        L"Chinese=打印机\r\n[Main]\r\nLater=hidden\r\n[A]B] after\r\nk=ab\r\n[]\r\nk=unnamed\r\n"
        L"[Cr]\rOne=1\rTwo=2\r";
    TempFolder dir;
    setuptest::WriteUtf16(dir.Path() + L"\\t.ini", text);
    TIniFile system(dir.Path() + L"\\t.ini");
    TMemIniFile memory(dir.Path() + L"\\t.ini");
    const std::pair<const wchar_t*, const wchar_t*> lookups[] = {
        {L"main", L"NAME"}, {L"Main", L"Quoted"}, {L"Main", L"Single"}, {L"Main", L"Mixed"},
        {L"Main", L"Empty"}, {L"Main", L"Eq"}, {L"Main", L"Tabbed"}, {L"Main", L"Missing"},
        {L"Main", L"loose"}, {L"Main", L"Later"}, {L"OTHER", L"k"}, {L"Other", L"Chinese"}, {L"None", L"k"},
        {L"Main", L"DriverDir"}, {L"Main", L"; Comment"}, {L"Main", L"Spaced"}, {L"Main", L"[Unclosed"},
        {L"Main", L"InMain"}, {L"Unclosed", L"InMain"}, {L"A]B", L"k"}, {L"A", L"k"}, {L"", L"loose"},
        {L"", L"k"}, {L"Cr", L"One"}, {L"Cr", L"Two"},
    };
    for (const auto& [section, key] : lookups) {
        SCOPED_TRACE(testing::Message() << section << L" / " << key);
        // "(def)" occurs nowhere in the text, so a key that is not found can be told from one with
        // an empty value.
        EXPECT_EQ(memory.ReadString(section, key, L"(def)"), system.ReadString(section, key, L"(def)"));
    }
    EXPECT_EQ(memory.SectionNames(), system.SectionNames());
}

// The language files as shipped, read once, answer every key of every
// section as the profile functions do, and so does a key that is missing.
TEST(IniFile, ShippedLanguageFilesReadOnceAnswerLikeTheProfileFunctions) {
    for (const wchar_t* name : {L"Strings_EN.ini", L"Strings_CN.ini", L"Strings_CHT.ini"}) {
        SCOPED_TRACE(name);
        const std::wstring path = testenv::WinePath(ORV_LANG_DIR) + L"\\" + name;
        TIniFile system(path);
        TMemIniFile memory(path);
        const auto sections = system.SectionNames();
        // Two readers that both fail to open a file would agree on nothing at all, so a minimum of
        // sections is required first.
        ASSERT_GE(sections.size(), 5u);
        EXPECT_EQ(memory.SectionNames(), sections);
        size_t compared = 0;
        for (const auto& section : sections) {
            // The section's key names, each zero-terminated, an empty one last.
            std::vector<wchar_t> keys(1 << 16);
            // A null key name asks for the names of the section's keys instead of a value; n is
            // the number of characters stored, without the last zero.
            const DWORD n = ::GetPrivateProfileStringW(section.c_str(), nullptr, L"", keys.data(),
                                                       static_cast<DWORD>(keys.size()), path.c_str());
            // Steps over each name and its zero. It stops at the empty name or after n characters,
            // whichever comes first.
            for (const wchar_t* key = keys.data(); key < keys.data() + n && *key; key += wcslen(key) + 1) {
                SCOPED_TRACE(section + L" / " + key);
                EXPECT_EQ(memory.ReadString(section, key, L"(def)"), system.ReadString(section, key, L"(def)"));
                ++compared;
            }
            // Stands outside the loop over the keys, so a section without keys is asked as well.
            EXPECT_EQ(memory.ReadString(section, L"NoSuchKey.Orvandel", L"32769"),
                      system.ReadString(section, L"NoSuchKey.Orvandel", L"32769"));
        }
        EXPECT_GT(compared, 50u);  // every section was read, not an empty file
    }
}

}  // namespace
