// The language file: OEM identity, dialog texts and window captions.
#pragma once
#include <memory>
#include <string>

#include "core/InstallInfos.h"
#include "core/ProfileSource.h"

namespace core {

// OEM identity and dialog texts, filled once at start-up.
struct strInstaller {
    int CompanyIndex = 0;
    std::wstring OEMManufactor;
    std::wstring OEMBMLogo;
    std::wstring OEMLogoUrl;
    std::wstring OEMMainTitle;
    std::wstring OEMColor;
    std::wstring Loading;
    std::wstring Installing;
    std::wstring InstallEnd;
    std::wstring NoticeTitle;
    std::wstring ErrorTitle;
    std::wstring ClickInstallToStart;
    std::wstring SelectAPrinterDriver;
    std::wstring InstallBeforeNeedUninstall;
    std::wstring BeforeInstallPrompt;
    std::wstring ExistSamePrinterAndUpdate;
    std::wstring DeletePrinterIsPrinting;
    std::wstring InstallSuccessStr;
    std::wstring InstallCancelStr;
    std::wstring InstallFailStr;
    std::wstring InstallFailCode;
    std::wstring InstallFailReasonUnknow;
    std::wstring RestartPrompt;
    std::wstring InstallOnline;
    std::wstring InstallRetry;
    std::wstring InstallAnotherRunning;  // another install of this package runs: this one does not start
    std::wstring InstallLockNotTrusted;  // the install lock's name is another owner's: no install starts
    std::wstring NotOpenedElevated;  // a document or link not opened with administrator rights (%s: where it is)
    std::wstring SpoolerNotRunning;  // the Print Spooler service is not running (%s: the system's text)
    std::wstring NameNotPassable;  // a queue or driver named with a double quote is left as it is (%s: the name)
    std::wstring InstallSettingsNotApplied;  // installed (queue, port), but the settings listed after it are not
    std::wstring SettingPort;                // the names of those settings, one a line
    std::wstring SettingForm;
    std::wstring SettingProcessor;
    std::wstring SettingDefaultPrinter;
    std::wstring CMDParameterError;
    std::wstring BeforeUnInstallPrompt;
    std::wstring DeletePrinterSucceed;
    std::wstring DeletePrinterError;
    std::wstring DeletePrinterDriverError;
    std::wstring RestartWindowsimmediately;
    std::wstring DeletePrinterPrompt;
    std::wstring UnInstallDriverPrompt;
    std::wstring AddPortSucced;
    std::wstring AddPortFail;
    std::wstring HasConnectPrinter;
    std::wstring PrinterStatusOnline;
    std::wstring PrinterStatusOffline;
    std::wstring NotPDFReaderInstall;
    std::wstring NotPDFReaderInstall2;
    std::wstring NotFileReaderInstall;
    std::wstring FileOrPathNotExist;
};

// The written escape "\r\n" (any letter case) as a CR LF pair.
std::wstring ApplyCrLfEscape(const std::wstring& text);

// The colour of the OEM row as a COLORREF value (blue, green, red);
// text that is not hexadecimal gives 800080.
unsigned ParseOemColor(const std::wstring& text);

// Kinds of window components, as far as the caption loader tells them apart.
enum class TControlKind {
    Button,    // push buttons and bitmap buttons
    Label,
    CheckBox,
    TabSheet,
    Edit,      // single- and multi-line edit boxes
    GroupBox,
    Other,     // visible controls left unchanged: panels, list views, images, status bars, combo boxes
    NonVisual, // timers, image lists, menus
};

// A window whose title and component captions the loader may set.
class ICaptionTarget {
public:
    virtual ~ICaptionTarget() = default;
    virtual void SetTitle(const std::wstring& title) = 0;
    virtual size_t ComponentCount() const = 0;
    virtual std::wstring ComponentName(size_t i) const = 0;
    virtual TControlKind ComponentKind(size_t i) const = 0;
    virtual void SetCaption(size_t i, const std::wstring& text) = 0;  // caption or text
    virtual void SetHint(size_t i, const std::wstring& text) = 0;
    virtual void SetTabVisible(size_t i, bool visible) = 0;
};

// The top-level items of a menu.
class IMenuTarget {
public:
    virtual ~IMenuTarget() = default;
    virtual size_t ItemCount() const = 0;
    virtual std::wstring ItemName(size_t i) const = 0;
    virtual bool IsSeparator(size_t i) const = 0;
    virtual void SetItemCaption(size_t i, const std::wstring& text) = 0;
    virtual void RemoveItem(size_t i) = 0;
};

class TLangOptions {
public:
    // Entry 0 of `infos` chooses the OEM row; `target` receives the texts.
    TLangOptions(const TInstallInfos& infos, strInstaller& target) : m_infos(infos), m_target(target) {}
    virtual ~TLangOptions() = default;

    // Takes ownership of the open file; null leaves everything empty.
    void LoadSettings(std::unique_ptr<IProfileSource> ini);
    std::wstring GetOptionString(const std::wstring& SectionName, const std::wstring& ItemName,
                                 const std::wstring& DefaultValue) const;
    void LoadGlobalStrings();
    void LoadControlsCaption(ICaptionTarget& frm, const std::wstring& strIniSection) const;
    void LoadMenuCaption(IMenuTarget& aMenu, const std::wstring& strIniSection) const;

private:
    std::unique_ptr<IProfileSource> m_Ini;
    const TInstallInfos& m_infos;
    strInstaller& m_target;
};

// The "no key" marker of the caption loader.
inline constexpr const wchar_t* kNoKeyMarker = L"32769";

}  // namespace core
