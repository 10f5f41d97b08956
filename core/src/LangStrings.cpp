// Language-file lookups: brand-specific keys, dialog texts and captions.
#include "core/LangStrings.h"

#include <cwctype>

namespace core {

// Turns the four typed characters \r\n, in either letter case, into a real line break. A lone \n
// or \r stays as typed.
std::wstring ApplyCrLfEscape(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // The length test comes first so that the three characters after the backslash are read
        // only when they exist.
        if (i + 4 <= text.size() && text[i] == L'\\' && (text[i + 1] == L'r' || text[i + 1] == L'R') &&
            text[i + 2] == L'\\' && (text[i + 3] == L'n' || text[i + 3] == L'N')) {
            out += L"\r\n";
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Reads up to eight hex digits, without a prefix, as a number. Blank, longer or non-hex text gives
// purple, so a caller cannot tell a bad value from a configured 800080.
unsigned ParseOemColor(const std::wstring& text) {
    constexpr unsigned kPurple = 0x800080;
    const std::wstring t = TrimBlanks(text);
    // Eight hex digits are the most that fit in 32 bits, so the loop below cannot overflow.
    if (t.empty() || t.size() > 8) return kPurple;
    unsigned v = 0;
    for (wchar_t c : t) {
        // The range test keeps out non-ASCII characters that iswxdigit may accept in some locales;
        // the arithmetic below works for ASCII digits only.
        if (!std::iswxdigit(static_cast<wint_t>(c)) || c > 0x7F) return kPurple;
        // Setting bit 0x20 lowers a letter, so "1F" gives 1 * 16 + 15 = 31.
        v = v * 16 + static_cast<unsigned>(c <= L'9' ? c - L'0' : (c | 0x20) - L'a' + 10);
    }
    return v;
}

// Takes over the language file and picks the company. m_infos must be loaded before this, as its
// first entry is read here.
void TLangOptions::LoadSettings(std::unique_ptr<IProfileSource> ini) {
    if (!ini) return;
    m_Ini = std::move(ini);
    TRInstallInfo first;
    m_infos.GetInstallInfo(0, first);  // a Setup.Ini without sections ends start-up here
    // The first entry's Index, already divided by ten, wins over the language file: Index=30 in
    // Setup.Ini selects company 3. The file's own setting counts only when that result is 0.
    m_target.CompanyIndex =
        first.Index != 0 ? first.Index : ReadIniInteger(*m_Ini, L"Settings", L"OEMCOmpanyIndex", 1);
    // Needs m_Ini and CompanyIndex, both set above.
    LoadGlobalStrings();
}

// Looks up "Item.Brand" first and the plain item second. An empty branded value counts as absent,
// so it cannot blank out a plain one.
std::wstring TLangOptions::GetOptionString(const std::wstring& SectionName, const std::wstring& ItemName,
                                           const std::wstring& DefaultValue) const {
    // Before a language file is loaded the result is empty, not DefaultValue.
    if (!m_Ini) return {};
    std::wstring branded = m_Ini->ReadString(SectionName, ItemName + L"." + m_target.OEMManufactor, L"");
    if (!branded.empty()) return branded;
    return m_Ini->ReadString(SectionName, ItemName, DefaultValue);
}

// Reads the company's own values first, then the dialog texts, since the brand name found here
// becomes the key suffix of the later lookups.
void TLangOptions::LoadGlobalStrings() {
    strInstaller& s = m_target;
    const std::wstring n = std::to_wstring(s.CompanyIndex);
    const std::wstring oem = L"OEMCOmpany";
    // GetOptionString uses OEMManufactor as suffix while this call is still fetching it, so the
    // lookup runs with the value held before.
    s.OEMManufactor = GetOptionString(oem, L"Name." + n, L"");
    // Keeps the suffix from being empty: for company 1 the logo is then sought as "Logo.1.___"
    // before "Logo.1".
    if (s.OEMManufactor.empty()) s.OEMManufactor = L"___";
    s.OEMBMLogo = GetOptionString(oem, L"Logo." + n, L"BM_LOGO_ORVANDEL");
    s.OEMLogoUrl = GetOptionString(oem, L"LogoURL." + n, L"");
    s.OEMColor = GetOptionString(oem, L"Color." + n, L"800080");
    s.OEMMainTitle = GetOptionString(oem, L"MainTitle." + n, L"");

    // One row per dialog text: the member to fill, its key, the default, and whether typed line
    // breaks are converted. A new text needs a row here to be loaded.
    struct Text {
        std::wstring strInstaller::*field;
        const wchar_t* key;
        const wchar_t* def;
        bool escape;
    };
    static const Text kTexts[] = {
        {&strInstaller::Loading, L"Loading", L"Loading", false},
        {&strInstaller::Installing, L"Installing", L"Installing", false},
        {&strInstaller::InstallEnd, L"InstallEnd", L"Install end", false},
        {&strInstaller::NoticeTitle, L"NoticeTitle", L"Notice", false},
        {&strInstaller::ErrorTitle, L"ErrorTitle", L"Error", false},
        {&strInstaller::ClickInstallToStart, L"ClickInstallToStart", L"", true},
        {&strInstaller::SelectAPrinterDriver, L"SelectAPrinterDriver", L"", true},
        {&strInstaller::InstallBeforeNeedUninstall, L"InstallBeforeNeedUninstall", L"", true},
        {&strInstaller::BeforeInstallPrompt, L"BeforeInstallPrompt", L"", true},
        {&strInstaller::ExistSamePrinterAndUpdate, L"ExistSamePrinterAndUpdate", L"", true},
        {&strInstaller::DeletePrinterIsPrinting, L"DeletePrinterIsPrinting", L"", true},
        {&strInstaller::InstallSuccessStr, L"InstallSuccessStr", L"", true},
        {&strInstaller::InstallCancelStr, L"InstallCancelStr", L"", true},
        {&strInstaller::InstallFailStr, L"InstallFailStr", L"", true},
        {&strInstaller::InstallFailCode, L"InstallFailCode", L"", true},
        {&strInstaller::InstallFailReasonUnknow, L"InstallFailReasonUnknow", L"", true},
        {&strInstaller::RestartPrompt, L"RestartPrompt", L"", true},
        {&strInstaller::InstallOnline, L"InstallOnline", L"", true},
        {&strInstaller::InstallRetry, L"InstallRetry", L"", true},
        {&strInstaller::InstallAnotherRunning, L"InstallAnotherRunning",
         L"Another installation of a printer driver is in progress. Please install it after that one has finished.", true},
        {&strInstaller::InstallLockNotTrusted, L"InstallLockNotTrusted",
         L"A program without administrator rights holds the name of the installation lock, so no installation can "
         L"start safely. Please restart Windows, then install again.",
         true},
        {&strInstaller::NotOpenedElevated, L"NotOpenedElevated",
         L"It was not opened: the installer runs with administrator rights and opens no document, link or program "
         L"with them, and no desktop of the signed-in user could open it. You will find it here:\\r\\n%s",
         true},
        {&strInstaller::SpoolerNotRunning, L"SpoolerNotRunning",
         L"The Print Spooler service is not running, so no printer can be installed or changed (%s). Please start the "
         L"Print Spooler service (Services, or \"net start spooler\" as an administrator), then run Setup again.",
         true},
        {&strInstaller::NameNotPassable, L"NameNotPassable",
         L"%s was left as it is: its name has a double quote (\"), which cannot be handed safely to the system's "
         L"printer tools. Please rename it without the double quote in the printer's properties, then try again.",
         true},
        {&strInstaller::InstallSettingsNotApplied, L"InstallSettingsNotApplied",
         L"Printer driver (%s) has been installed to print port %s, but these of its settings could not be applied:\\r\\n%s\\r\\n"
         L"Please set them in the printer's properties.",
         true},
        {&strInstaller::SettingPort, L"SettingPort", L"Port", true},
        {&strInstaller::SettingForm, L"SettingForm", L"Paper form", true},
        {&strInstaller::SettingProcessor, L"SettingProcessor", L"Print processor", true},
        {&strInstaller::SettingDefaultPrinter, L"SettingDefaultPrinter", L"Default printer", true},
        {&strInstaller::CMDParameterError, L"CMDParameterError", L"", true},
        {&strInstaller::BeforeUnInstallPrompt, L"BeforeUnInstallPrompt", L"", true},
        {&strInstaller::DeletePrinterSucceed, L"DeletePrinterSucceed", L"", true},
        {&strInstaller::DeletePrinterError, L"DeletePrinterError", L"", true},
        {&strInstaller::DeletePrinterDriverError, L"DeletePrinterDriverError", L"", true},
        {&strInstaller::RestartWindowsimmediately, L"RestartWindowsimmediately", L"", true},
        {&strInstaller::DeletePrinterPrompt, L"DeletePrinterPrompt", L"", true},
        {&strInstaller::UnInstallDriverPrompt, L"UnInstallDriverPrompt", L"", true},
        {&strInstaller::AddPortSucced, L"AddPortSucced", L"", true},
        {&strInstaller::AddPortFail, L"AddPortFail", L"", true},
        {&strInstaller::HasConnectPrinter, L"HasConnectPrinter", L"Connected", true},
        {&strInstaller::PrinterStatusOnline, L"PrinterStatusOnline", L"Online", true},
        {&strInstaller::PrinterStatusOffline, L"PrinterStatusOffline", L"Offline", true},
        {&strInstaller::NotPDFReaderInstall, L"NotPDFReaderInstall", L"", true},
        {&strInstaller::NotPDFReaderInstall2, L"NotPDFReaderInstall2", L"", true},
        {&strInstaller::NotFileReaderInstall, L"NotFileReaderInstall", L"", true},
        {&strInstaller::FileOrPathNotExist, L"FileOrPathNotExist", L"", true},
    };
    for (const Text& t : kTexts) {
        std::wstring v = GetOptionString(L"DialogText", t.key, t.def);
        // Defaults pass through the same conversion as file values, which is why the table writes
        // their line breaks as typed characters.
        s.*t.field = t.escape ? ApplyCrLfEscape(v) : std::move(v);
    }
}

// Needs the brand name from LoadGlobalStrings. The title is set even when its key is missing, and
// is then empty.
void TLangOptions::LoadControlsCaption(ICaptionTarget& frm, const std::wstring& section) const {
    frm.SetTitle(GetOptionString(section, L"ProgramTitle", L""));
    for (size_t i = 0; i < frm.ComponentCount(); ++i) {
        const std::wstring name = frm.ComponentName(i);
        // The suffix is added by hand so that a present but empty branded value is seen;
        // GetOptionString alone would skip it. The marker as default tells a missing key from an
        // empty one.
        std::wstring value = GetOptionString(section, name + L"." + m_target.OEMManufactor, kNoKeyMarker);
        // Reached only when the branded key is missing, or holds the marker itself.
        if (value == kNoKeyMarker) value = GetOptionString(section, name, kNoKeyMarker);
        const TControlKind kind = frm.ComponentKind(i);
        // Without either key the control keeps the caption it already has.
        if (value == kNoKeyMarker || kind == TControlKind::NonVisual) continue;
        switch (kind) {
        case TControlKind::Button:
        case TControlKind::Label:
        case TControlKind::CheckBox:
            frm.SetCaption(i, value);
            break;
        case TControlKind::TabSheet:
            // An empty value hides the tab, so "Name.Brand=" can remove a page for one brand while
            // others show it. For the other kinds handled here, an empty value just gives an empty
            // caption.
            if (value.empty()) frm.SetTabVisible(i, false);
            else frm.SetCaption(i, value);
            break;
        case TControlKind::Edit:
        case TControlKind::GroupBox:
            frm.SetCaption(i, value);
            frm.SetHint(i, value);
            break;
        case TControlKind::Other:
        case TControlKind::NonVisual:
            break;
        }
    }
}

void TLangOptions::LoadMenuCaption(IMenuTarget& aMenu, const std::wstring& section) const {
    // Runs from last to first because removing an item moves the later ones down: after item 3
    // goes, items 0 to 2 keep their index. Testing before the decrement lets an empty menu skip
    // the loop without wrapping the unsigned counter.
    for (size_t i = aMenu.ItemCount(); i-- > 0;) {
        if (aMenu.IsSeparator(i)) continue;
        const std::wstring value = GetOptionString(section, aMenu.ItemName(i), L"");
        // A missing key and an empty value both remove the item, so an item meant to stay needs a
        // text in this section. An empty branded value alone does not remove it, as the lookup
        // falls back to the plain key.
        if (value.empty()) aMenu.RemoveItem(i);
        else aMenu.SetItemCaption(i, value);
    }
}

}  // namespace core
