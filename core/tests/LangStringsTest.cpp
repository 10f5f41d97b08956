// Language-file lookups: OEM row, brand-specific keys, escapes, captions and menus.
#include "core/LangStrings.h"

#include <gtest/gtest.h>

#include "FakeProfile.h"

namespace {

using core::TControlKind;

// Install entries whose entry 0 carries the given Index line (if any).
struct Entries {
    // An empty DriverDir means the program folder, where a.inf exists, so the entry passes all
    // checks of the load. Without an index line the last line is blank and Index stays 0.
    explicit Entries(const std::wstring& indexLine = L"") {
        std::vector<std::wstring> lines = {L"[P]", L"PrinterName=M", L"PrinterHWID=H", L"DriverDir=",
                                           L"INF.2K=a.inf", L"INF.X64=a.inf", indexLine};
        // Both fakes are gone when the constructor ends, so infos must have read everything it
        // needs by then.
        fake::Profile ini(lines);
        fake::Paths paths({L"C:\\Pkg"}, {L"C:\\Pkg\\a.inf"});
        infos.LoadSettings(&ini, paths, {L"C:\\Pkg\\", 61, L"EN"});
    }
    core::TInstallInfos infos;
};

// The member order matters. lang is built from entries and s and writes its results into s, so
// both must be declared before it: members are constructed in declaration order and destroyed in
// reverse. The profile itself is handed over to lang.
struct Loaded {
    Loaded(const std::vector<std::wstring>& lines, const std::wstring& indexLine = L"") : entries(indexLine) {
        lang.LoadSettings(std::make_unique<fake::Profile>(lines));
    }
    Entries entries;
    core::strInstaller s;
    core::TLangOptions lang{entries.infos, s};
};

// OEMCOmpanyIndex=2 selects the name Brava, and that name is the suffix of the brand-specific
// keys. Renaming row 2 would therefore turn off every ".Brava" line below. Row 3 has no logo or
// colour on purpose, to reach the defaults.
const std::vector<std::wstring> kFile = {
    L"[Settings]", L"OEMCOmpanyIndex=2",
    L"[OEMCOmpany]", L"Name.1=Orvandel", L"Name.2=Brava", L"Logo.2=BM_LOGO_BRAVA", L"Color.2=FF0000",
    L"Name.3=Civet", L"MainTitle.3=Civet printers",
    L"[DialogText]", L"Loading=Wait\\r\\nplease", L"ErrorTitle=Oops\\R\\N", L"ClickInstallToStart=a\\r\\nb\\R\\nc",
    L"BeforeInstallPrompt=plain", L"BeforeInstallPrompt.Brava=branded\\r\\n", L"InstallRetry.Brava=",
    L"InstallRetry=later", L"HasConnectPrinter=", L"PrinterStatusOnline=Ready",
    L"[Controls.Installer]", L"ProgramTitle=Setup", L"btnStart=Install", L"btnStart.Brava=Go",
    L"btnExit.Brava=", L"btnExit=Exit", L"lblReadGuide=Guide", L"tabA=", L"tabB=Second",
    L"edtInfos=Hints :", L"grpPrinters=Select printer :", L"lvPrinters=ignored", L"tmrSetup=ignored",
    L"[Menu]", L"mniDelete=Delete", L"mniViewJobs=", L"N1=", L"mniOpenProperty=Property",
};

TEST(LangStrings, OemRowChoice) {
    struct Case { std::wstring indexLine; int row; const wchar_t* brand; };
    // The entry's Index, already divided by ten, wins when it is not 0; otherwise the file's row
    // is used. A row missing from the file is still kept as the number, here 7, and only its name
    // becomes "___".
    const Case cases[] = {
        {L"", 2, L"Brava"},          // no Index: the file's OEMCOmpanyIndex
        {L"Index=30", 3, L"Civet"},  // Index 30 divides to row 3 and wins
        {L"Index=9", 2, L"Brava"},   // divides to 0: the file decides
        {L"Index=70", 7, L"___"},    // a row without a name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Loaded l(kFile, c.indexLine);
        EXPECT_EQ(l.s.CompanyIndex, c.row);
        EXPECT_EQ(l.s.OEMManufactor, c.brand);
    }
    Loaded brava(kFile);
    EXPECT_EQ(brava.s.OEMBMLogo, L"BM_LOGO_BRAVA");
    EXPECT_EQ(brava.s.OEMColor, L"FF0000");
    Loaded civet(kFile, L"Index=30");
    // Missing logo and colour keys give fixed defaults. They are not taken from row 2, which the
    // file itself would have selected.
    EXPECT_EQ(civet.s.OEMBMLogo, L"BM_LOGO_ORVANDEL");
    EXPECT_EQ(civet.s.OEMColor, L"800080");
    EXPECT_EQ(civet.s.OEMMainTitle, L"Civet printers");
}

TEST(LangStrings, DialogTextsEscapesAndBrandKeys) {
    Loaded l(kFile);
    EXPECT_EQ(l.s.Loading, L"Wait\\r\\nplease");  // the first five keep the escape as written
    EXPECT_EQ(l.s.ErrorTitle, L"Oops\\R\\N");
    // From this text on, each escape becomes a real line break, in either letter case.
    EXPECT_EQ(l.s.ClickInstallToStart, L"a\r\nb\r\nc");
    EXPECT_EQ(l.s.BeforeInstallPrompt, L"branded\r\n");  // the brand's key wins
    EXPECT_EQ(l.s.InstallRetry, L"later");               // an empty brand key does not
    EXPECT_EQ(l.s.HasConnectPrinter, L"");               // present but empty: no default
    EXPECT_EQ(l.s.PrinterStatusOnline, L"Ready");
    EXPECT_EQ(l.s.PrinterStatusOffline, L"Offline");     // missing: default
    EXPECT_EQ(l.s.Installing, L"Installing");
    EXPECT_EQ(l.s.InstallEnd, L"Install end");
    EXPECT_EQ(l.s.NoticeTitle, L"Notice");
    // Only a complete pair is replaced. The first two pairs become line breaks, while the "\n\r"
    // left at the end is in the wrong order and stays as typed.
    EXPECT_EQ(core::ApplyCrLfEscape(L"\\r\\n\\r\\N\\n\\r"), L"\r\n\r\n\\n\\r");
}

TEST(LangStrings, OptionStringLooksUpTheBrandFirst) {
    Loaded l(kFile);
    EXPECT_EQ(l.lang.GetOptionString(L"Controls.Installer", L"btnStart", L"d"), L"Go");
    // btnExit.Brava exists but is empty, so the lookup goes on to the plain key and finds "Exit".
    // Section and key names match in any case.
    EXPECT_EQ(l.lang.GetOptionString(L"controls.installer", L"BTNEXIT", L"d"), L"Exit");
    EXPECT_EQ(l.lang.GetOptionString(L"Controls.Installer", L"missing", L"d"), L"d");
}

// A window made of named components that records what the loader did.
class Window : public core::ICaptionTarget {
public:
    // Captions start as "designed", so a test can tell a control that was left alone from one that
    // was given an empty text.
    struct Item { std::wstring name; TControlKind kind; std::wstring caption = L"designed"; std::wstring hint; bool tab = true; };
    std::vector<Item> items;
    std::wstring title = L"designed";
    void SetTitle(const std::wstring& t) override { title = t; }
    size_t ComponentCount() const override { return items.size(); }
    std::wstring ComponentName(size_t i) const override { return items[i].name; }
    TControlKind ComponentKind(size_t i) const override { return items[i].kind; }
    void SetCaption(size_t i, const std::wstring& t) override { items[i].caption = t; }
    void SetHint(size_t i, const std::wstring& t) override { items[i].hint = t; }
    void SetTabVisible(size_t i, bool v) override { items[i].tab = v; }
};

TEST(LangStrings, ControlsCaptionByKind) {
    Loaded l(kFile);
    Window w;
    w.items = {{L"btnStart", TControlKind::Button},     {L"btnExit", TControlKind::Button},
               {L"lblReadGuide", TControlKind::Label},  {L"tabA", TControlKind::TabSheet},
               {L"tabB", TControlKind::TabSheet},       {L"edtInfos", TControlKind::Edit},
               {L"grpPrinters", TControlKind::GroupBox}, {L"lvPrinters", TControlKind::Other},
               {L"tmrSetup", TControlKind::NonVisual},  {L"chkNoKey", TControlKind::CheckBox}};
    l.lang.LoadControlsCaption(w, L"Controls.Installer");
    EXPECT_EQ(w.title, L"Setup");
    EXPECT_EQ(w.items[0].caption, L"Go");
    // This differs from GetOptionString, which returns "Exit" for the same key: a caption uses the
    // brand's line even when it is empty. Sharing one lookup between the two would change this
    // button.
    EXPECT_EQ(w.items[1].caption, L"");  // the brand key exists with an empty value
    EXPECT_EQ(w.items[2].caption, L"Guide");
    EXPECT_FALSE(w.items[3].tab);  // an empty tab caption hides the tab
    EXPECT_EQ(w.items[3].caption, L"designed");
    EXPECT_TRUE(w.items[4].tab);
    EXPECT_EQ(w.items[4].caption, L"Second");
    EXPECT_EQ(w.items[5].caption, L"Hints :");
    // Edits and group boxes get the text as their hint too, as the group box below shows.
    EXPECT_EQ(w.items[5].hint, L"Hints :");
    EXPECT_EQ(w.items[6].hint, L"Select printer :");
    // The file does have lines for this list and for the timer after it. Their kinds, Other and
    // NonVisual, are what keeps the loader from applying them.
    EXPECT_EQ(w.items[7].caption, L"designed");
    EXPECT_EQ(w.items[8].caption, L"designed");
    EXPECT_EQ(w.items[9].caption, L"designed");  // no key at all: the designed caption stays

    Window untitled;
    l.lang.LoadControlsCaption(untitled, L"Controls.Other");
    EXPECT_EQ(untitled.title, L"");  // a missing ProgramTitle still empties the title
}

class Menu : public core::IMenuTarget {
public:
    struct Item { std::wstring name; bool separator; std::wstring caption = L"designed"; };
    std::vector<Item> items;
    size_t ItemCount() const override { return items.size(); }
    std::wstring ItemName(size_t i) const override { return items[i].name; }
    bool IsSeparator(size_t i) const override { return items[i].separator; }
    void SetItemCaption(size_t i, const std::wstring& t) override { items[i].caption = t; }
    // Erasing moves every later item down by one, so a loop over the items must allow for that or
    // it would skip the item after a removed one.
    void RemoveItem(size_t i) override { items.erase(items.begin() + static_cast<long>(i)); }
};

TEST(LangStrings, MenuItemsSetOrRemoved) {
    Loaded l(kFile);
    Menu m;
    // Two of the six items go: mniViewJobs has an empty text and mniNoKey has no key. N1 also has
    // an empty text in the file but stays, because it is a separator.
    m.items = {{L"mniDelete", false}, {L"mniViewJobs", false}, {L"N1", true},
               {L"mniNoKey", false}, {L"N2", true}, {L"mniOpenProperty", false}};
    l.lang.LoadMenuCaption(m, L"Menu");
    ASSERT_EQ(m.items.size(), 4u);
    EXPECT_EQ(m.items[0].caption, L"Delete");
    EXPECT_EQ(m.items[1].name, L"N1");
    EXPECT_EQ(m.items[2].name, L"N2");  // separators stay without a key
    EXPECT_EQ(m.items[3].caption, L"Property");
}

TEST(LangStrings, NoFileBlanksEverything) {
    Entries e;
    core::strInstaller s;
    core::TLangOptions lang(e.infos, s);
    // A null profile is accepted and means that there is no language file. Each text then reads as
    // empty, and the default passed to GetOptionString is not used.
    lang.LoadSettings(nullptr);
    EXPECT_EQ(s.CompanyIndex, 0);
    EXPECT_EQ(lang.GetOptionString(L"DialogText", L"Loading", L"Loading"), L"");
    Window w;
    w.items = {{L"btnStart", TControlKind::Button}, {L"tabA", TControlKind::TabSheet}, {L"lv", TControlKind::Other}};
    lang.LoadControlsCaption(w, L"Controls.Installer");
    EXPECT_EQ(w.title, L"");
    EXPECT_EQ(w.items[0].caption, L"");
    // The empty caption hides the tab by the same rule as an empty line in the file.
    EXPECT_FALSE(w.items[1].tab);
    EXPECT_EQ(w.items[2].caption, L"designed");
    Menu m;
    m.items = {{L"mniDelete", false}, {L"N1", true}};
    lang.LoadMenuCaption(m, L"Menu");
    // The item without a text is removed and the separator is kept, so a menu can be left with
    // separators alone.
    ASSERT_EQ(m.items.size(), 1u);
    EXPECT_TRUE(m.items[0].separator);
}

TEST(LangStrings, SetupIniWithoutSectionsStopsTheLoad) {
    core::TInstallInfos none;
    core::strInstaller s;
    core::TLangOptions lang(none, s);
    // The OEM row depends on the Index of install entry 0. With no entries, asking for it raises
    // the index error, which is passed on to the caller even though the language file itself is
    // good.
    EXPECT_THROW(lang.LoadSettings(std::make_unique<fake::Profile>(kFile)), core::EConfigError);
}

// The text is read as hexadecimal without a prefix, in either case. Text that is no number, or
// empty, gives 0x800080, while "0" is a valid colour and must not be mistaken for a failed read.
TEST(LangStrings, OemColour) {
    EXPECT_EQ(core::ParseOemColor(L"800080"), 0x800080u);
    EXPECT_EQ(core::ParseOemColor(L"0"), 0u);
    EXPECT_EQ(core::ParseOemColor(L"ff00AA"), 0xFF00AAu);
    EXPECT_EQ(core::ParseOemColor(L"purple"), 0x800080u);
    EXPECT_EQ(core::ParseOemColor(L""), 0x800080u);
}

}  // namespace
