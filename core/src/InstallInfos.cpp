// The rules that turn one Setup.Ini section into an install entry.
#include "core/InstallInfos.h"

#include "core/AsciiText.h"

namespace core {
namespace {

// Drops one trailing backslash; "" is the program's own folder, "*" stays
// "*" (it never exists), anything else is relative to the program folder.
std::wstring ApplyFolderRule(std::wstring value, const TEntryEnvironment& ctx) {
    // Just one backslash is removed, so a value of "\" becomes empty and takes the program-folder
    // branch too.
    if (!value.empty() && value.back() == L'\\') value.pop_back();
    if (value.empty()) {
        std::wstring dir = ctx.ProgramPath;
        if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
        return dir;
    }
    if (value == L"*") return value;
    // Joined without a separator, so ProgramPath must already end in a backslash: "C:\Setup\" and
    // "Drv\" give "C:\Setup\Drv". Read puts its own backslash between this result and an INF name.
    return ctx.ProgramPath + value;
}

// A link that is not a web address is a file or folder below the program
// folder; one that does not exist is dropped.
std::wstring ApplyLinkRule(const std::wstring& value, const TEntryEnvironment& ctx, IPathProbe& paths) {
    // The first four characters decide, in either case, so "https:" counts as a web address as
    // well; an empty link is returned without probing the disk.
    if (value.empty() || UpperAscii(value.substr(0, 4)) == L"HTTP") return value;
    std::wstring full = ctx.ProgramPath + value;
    if (!paths.FileExists(full) && !paths.DirectoryExists(full)) return {};
    return full;
}

// Keeps references to its arguments, the section name included, so they must outlive the reader.
// LoadSettings meets this by using one temporary reader per section.
class EntryReader {
public:
    EntryReader(IProfileSource& ini, IPathProbe& paths, const TEntryEnvironment& ctx, const std::wstring& section)
        : m_ini(ini), m_paths(paths), m_ctx(ctx), m_section(section) {}

    // Fills a fresh entry from top to bottom; the first check that fails throws, and the partly
    // filled entry is lost.
    TRInstallInfo Read() {
        TRInstallInfo r;
        // Integer division drops the last digit: 10 gives 1, 25 gives 2, 9 gives 0.
        r.ViewMode = Int(L"ViewMode", 10) / 10;
        // Values 0 to 9 give 0, which TLangOptions::LoadSettings takes as no company chosen by the
        // first entry.
        r.Index = Int(L"Index", 0) / 10;
        r.Logo = Str(L"Logo", L"");
        r.PrinterManager = Bool(L"PrinterManager");
        r.CIDForVersion = Int(L"CIDForVersion", 62);
        r.PrinterName = Str(L"PrinterName", L"");
        r.CompatibleName = Str(L"CompatibleName", L"");
        if (r.CompatibleName.empty()) r.CIDForVersion = 1024;
        // Tested before the compatible set is swapped in, so an entry needs its own name and
        // hardware ID even where the compatible ones replace them.
        if (r.PrinterName.empty()) Fail(L" 配置文件出错，打印机名称不存在！");
        r.PrinterHWID = Str(L"PrinterHWID", L"");
        if (r.PrinterHWID.empty()) Fail(L" 配置文件出错，没有指定打印机硬件ID！");
        r.CompatibleID = Str(L"CompatibleID", L"");
        r.MustUninstallForGDP = Str(L"MustUninstallForGDP", L"");
        r.UninstallerOnRestart = m_ctx.ProgramPath + Str(L"UninstallerOnRestart", L"I386\\VORadAdu.exe");
        r.PrintWidth = Int(L"PrintWidth", 110);
        r.PrinterType = Str(L"PrinterType", L"Flat");

        // The "*" default makes a missing key fail the folder check below, while a key with an
        // empty value selects the program folder.
        r.DriverDir = ApplyFolderRule(Str(L"DriverDir", L"*"), m_ctx);
        if (!m_paths.DirectoryExists(r.DriverDir)) Fail(L" 配置文件出错，指定的驱动程序文件夹不存在！");
        r.INF2K = Str(L"INF.2K", L"");
        r.INFX64 = Str(L"INF.X64", L"");
        // Has to come before the folder is put in front: after that the strings are never empty
        // and a missing name would go unnoticed.
        if (r.INF2K.empty() || r.INFX64.empty()) Fail(L" 配置文件出错，没有指定INF文件！");
        r.INF2K = r.DriverDir + L"\\" + r.INF2K;
        r.INFX64 = r.DriverDir + L"\\" + r.INFX64;
        if (!m_paths.FileExists(r.INF2K) || !m_paths.FileExists(r.INFX64)) Fail(L" 指定的INF文件不存在！");

        r.CompatibleDriverDir = ApplyFolderRule(Str(L"CompatibleDriverDir", L"*"), m_ctx);
        r.CompatibleINF2K = r.CompatibleDriverDir + L"\\" + Str(L"CompatibleINF.2K", L"");
        r.CompatibleINFX64 = r.CompatibleDriverDir + L"\\" + Str(L"CompatibleINF.X64", L"");
        // With CIDForVersion 62, a WinVer of 62 or more switches and 61 keeps the main set. Name,
        // hardware ID, folder and both INF paths change together, so that they describe the same
        // driver.
        if (!r.CompatibleName.empty() && m_ctx.WinVer >= r.CIDForVersion) {
            r.PrinterName = r.CompatibleName;
            r.PrinterHWID = r.CompatibleID;
            r.DriverDir = r.CompatibleDriverDir;
            r.INF2K = r.CompatibleINF2K;
            r.INFX64 = r.CompatibleINFX64;
        }

        r.OfflineHWIDPre = Str(L"OfflineHWIDPre", L"SERENUM\\");
        r.FunctionDescribe = Lang(L"FunctionDescribe", L"平推打印机");
        r.InstallGuide = Lang(L"InstallGuide", L"ReadmeEN.txt");
        r.QuickGuide = Lang(L"QuickGuide", L"");
        r.UserManual = Lang(L"UserManual", L"");
        r.DefaultPort = Str(L"DefaultPort", L"USB");
        r.ForceOnlineCheck = Bool(L"ForceOnlineCheck");
        r.PromptCheck = Bool(L"PromptCheck");
        r.AutoMode = Bool(L"AutoMode");
        r.QuiteMode = Bool(L"QuiteMode");
        r.PrintProcess = Str(L"PrintProcess", L"");
        r.DefaultForm = Str(L"DefaultForm", L"");
        r.PreRun = Str(L"PreRun", L"");
        r.InstallOCX = Str(L"InstallOCX", L"");
        r.AfterRun = Str(L"AfterRun", L"");
        r.AlwaysSetDefault = Bool(L"AlwaysSetDefault");
        r.BGImage = Lang(L"BGImage", L"");
        r.PrinterImage = Lang(L"PrinterImage", L"");
        r.PDFReader = Lang(L"PDFReader", L"");
        r.Button2Link = ApplyLinkRule(Lang(L"Button2Link", L""), m_ctx, m_paths);
        r.Button3Link = ApplyLinkRule(Lang(L"Button3Link", L""), m_ctx, m_paths);
        r.Button4Link = ApplyLinkRule(Lang(L"Button4Link", L""), m_ctx, m_paths);
        r.Button5Link = ApplyLinkRule(Lang(L"Button5Link", L""), m_ctx, m_paths);
        return r;
    }

private:
    std::wstring Str(const wchar_t* key, const wchar_t* def) { return TrimBlanks(m_ini.ReadString(m_section, key, def)); }
    std::wstring Lang(const wchar_t* base, const wchar_t* def) {
        // The joined key is a temporary that lives until Str returns, so its c_str() stays valid
        // for the call. Only the suffixed key is read; without it the default applies, not the
        // bare key.
        return Str((std::wstring(base) + L"." + m_ctx.KeySuffix).c_str(), def);
    }
    int Int(const wchar_t* key, int def) { return ReadIniInteger(m_ini, m_section, key, def); }
    bool Bool(const wchar_t* key) { return ReadIniBool(m_ini, m_section, key, false); }
    // The messages start with a blank because the section name is put directly in front of them.
    [[noreturn]] void Fail(const wchar_t* message) { throw EConfigError(m_section + message); }

    IProfileSource& m_ini;
    IPathProbe& m_paths;
    const TEntryEnvironment& m_ctx;
    const std::wstring& m_section;
};

}  // namespace

std::wstring IndexErrorText(int maxIndex, int index) {
    return L"获取设置组的时候超出索引，最大为" + std::to_wstring(maxIndex) + L"，输入为" + std::to_wstring(index);
}

void TInstallInfos::LoadSettings(IProfileSource* ini, IPathProbe& paths, const TEntryEnvironment& context) {
    // Without a source the entries loaded earlier stay as they are.
    if (!ini) return;
    m_slPrinters = ini->SectionNames();
    // Sized up front so that names and entries share one index. If an entry throws, those before
    // it are filled and it and the later ones keep their default values.
    m_InfoItems.assign(m_slPrinters.size(), TRInstallInfo{});
    for (size_t i = 0; i < m_slPrinters.size(); ++i)
        m_InfoItems[i] = EntryReader(*ini, paths, context, m_slPrinters[i]).Read();
}

void TInstallInfos::GetInstallInfo(int Index, TRInstallInfo& Info) const {
    // Info is untouched when this throws. For an empty list the text reports a maximum of -1.
    if (Index < 0 || Index >= Count()) throw EConfigError(IndexErrorText(Count() - 1, Index));
    Info = m_InfoItems[static_cast<size_t>(Index)];
}

}  // namespace core
