// Install entries: one section of Setup.Ini each, read once at start-up.
#pragma once
#include <string>
#include <vector>

#include "core/ProfileSource.h"
#include "core/UserError.h"

namespace core {

// One install entry, handed out by value. Field order is the file's
// documented order; every path is already joined to the program folder.
struct TRInstallInfo {
    int ViewMode = 0;
    int Index = 0;
    std::wstring Logo;
    bool PrinterManager = false;
    int CIDForVersion = 0;
    std::wstring PrinterName;
    std::wstring PrinterHWID;
    std::wstring CompatibleName;
    std::wstring CompatibleID;
    std::wstring MustUninstallForGDP;
    std::wstring UninstallerOnRestart;
    int PrintWidth = 0;
    std::wstring PrinterType;
    std::wstring DriverDir;
    std::wstring INF2K;
    std::wstring INFX64;
    std::wstring CompatibleDriverDir;
    std::wstring CompatibleINF2K;
    std::wstring CompatibleINFX64;
    std::wstring OfflineHWIDPre;
    std::wstring FunctionDescribe;
    std::wstring InstallGuide;
    std::wstring QuickGuide;
    std::wstring UserManual;
    std::wstring DefaultPort;
    bool ForceOnlineCheck = false;
    bool PromptCheck = false;
    bool AutoMode = false;
    bool QuiteMode = false;
    std::wstring PrintProcess;
    std::wstring DefaultForm;
    std::wstring PreRun;
    std::wstring InstallOCX;
    std::wstring AfterRun;
    bool AlwaysSetDefault = false;
    std::wstring Button2Link;
    std::wstring Button3Link;
    std::wstring Button4Link;
    std::wstring Button5Link;
    std::wstring Button6Link;  // never read from the file
    std::wstring BGImage;
    std::wstring PrinterImage;
    std::wstring PDFReader;
};

// A faulty Setup.Ini entry, or an entry index out of range.
class EConfigError : public EUserError {
public:
    using EUserError::EUserError;
};

// What the entry rules need of the file system.
class IPathProbe {
public:
    virtual ~IPathProbe() = default;
    virtual bool DirectoryExists(const std::wstring& path) = 0;
    virtual bool FileExists(const std::wstring& path) = 0;  // a file, not a folder
};

// Where the rules are applied: the program folder (with its trailing
// backslash), the Windows version (major * 10 + minor) and the language
// suffix of the language keys ("EN", "TC" or "SC").
struct TEntryEnvironment {
    std::wstring ProgramPath;
    int WinVer = 0;
    std::wstring KeySuffix = L"EN";
};

class TInstallInfos {
public:
    TInstallInfos() = default;
    virtual ~TInstallInfos() = default;

    // Replaces the list with the file's sections; a faulty entry raises
    // EConfigError (section name first) and ends the loading there.
    void LoadSettings(IProfileSource* ini, IPathProbe& paths, const TEntryEnvironment& environment);

    int Count() const noexcept { return static_cast<int>(m_slPrinters.size()); }
    // A copy of entry Index; an index out of range raises EConfigError.
    void GetInstallInfo(int Index, TRInstallInfo& Info) const;
    const std::vector<std::wstring>& SectionNames() const noexcept { return m_slPrinters; }

private:
    std::vector<std::wstring> m_slPrinters;
    std::vector<TRInstallInfo> m_InfoItems;
};

// The text "...最大为%d，输入为%d" of an index out of range.
std::wstring IndexErrorText(int maxIndex, int index);

}  // namespace core
