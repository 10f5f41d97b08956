// Driver staging: the model's driver package copied under Program Files, its INF registered, the INF to install chosen.
#include "engine/DriverStaging.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "core/FolderName.h"
#include "core/InfVersion.h"
#include "engine/OnlineInstall.h"
#include "system/Restart.h"
#include "win/Files.h"
#include "win/Handle.h"
#include "win/Text.h"

namespace {

constexpr DWORD kDriverVerChars = 2048;
constexpr ULONGLONG kMaxTextFileBytes = 64ull << 20;  // far above any INF

// Program Files of 32-bit programs: the shipped installer is one, and its
// 64-bit test build stages in the same place.
std::wstring ProgramFilesFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const int folder = sizeof(void*) == 8 ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES;
    return ::SHGetSpecialFolderPathW(nullptr, path, folder, FALSE) ? std::wstring(path) : std::wstring();
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The folders a name makes below the staging root. Each must be an ordinary
// folder name, so no name can lead out of it ("..", a drive, an absolute or
// network path, a device); "/" counts as a separator, as the system reads it.
// Each folder is named as the system makes it, without trailing dots and
// blanks: the system drops them from the last folder of a path, but looks
// for some of them in a folder further up, where it would not find it.
std::vector<std::wstring> FoldersOf(const std::wstring& what, const std::wstring& name) {
    std::vector<std::wstring> folders;
    for (std::wstring_view part : core::SplitFolderPath(name)) {
        if (!core::IsPlainFolderName(part))
            throw EStagingError(L"The " + what + L" \"" + name + L"\" cannot be used inside the staging folder: \"" +
                                std::wstring(part) +
                                L"\" is not an ordinary folder or file name, so the driver files are not staged.");
        part.remove_suffix(part.size() - 1 - part.find_last_not_of(L". "));
        folders.emplace_back(part);
    }
    return folders;
}

std::wstring DriverVer(const std::wstring& inf) {
    std::wstring value(kDriverVerChars, L'\0');
    const DWORD n = ::GetPrivateProfileStringW(L"Version", L"DriverVer", L"", value.data(), kDriverVerChars,
                                               win::ExpandFileName(inf).c_str());
    value.resize(n);
    return value;
}

// A DriverVer date that cannot be read tells nothing about the staged copy:
// copying again is always safe, and keeping it would fail every later install.
bool StagedCopyDiffers(const std::wstring& sourceInf, const std::wstring& stagedInf) {
    try {
        return InfCompareVersion(sourceInf, stagedInf) != 0;
    } catch (const core::EInfVersionError&) {
        return true;
    }
}

// Copies the driver folder beside the staging folder and renames the copy
// into place once it is whole: a copy that fails half-way never stands as
// the staged package (the next install would take it for complete).
void ReplaceStagedCopy(const std::wstring& driverDir, const std::wstring& staging) {
    const std::wstring fresh = staging + L".~copy", old = staging + L".~old";
    win::DeleteTree(fresh);  // left by a run that ended half-way
    win::DeleteTree(old);
    const auto cannot = [&](const std::wstring& what) {
        const DWORD e = ::GetLastError();
        win::DeleteTree(fresh);
        throw EStagingError(what + L":\r\n" + win::systemErrorText(e));
    };
    if (!win::ForceDirectories(fresh) || !win::CopyTree(driverDir, fresh))
        cannot(L"The driver folder " + driverDir + L" cannot be copied to " + fresh);
    if (win::DirectoryExists(staging) && !::MoveFileExW(staging.c_str(), old.c_str(), 0))
        cannot(L"The staged copy " + staging + L" cannot be set aside to " + old);
    if (!::MoveFileExW(fresh.c_str(), staging.c_str(), 0)) {
        const DWORD e = ::GetLastError();
        ::MoveFileExW(old.c_str(), staging.c_str(), 0);  // the earlier copy stays as it was
        ::SetLastError(e);
        cannot(L"The copy " + fresh + L" cannot be renamed to " + staging);
    }
    win::DeleteTree(old);
}

}  // namespace

std::wstring DriverStagingFolder(const std::wstring& strManufactor, const std::wstring& strPrinterName) {
    std::vector<std::wstring> folders = FoldersOf(L"maker name", strManufactor);
    folders.emplace_back(L"Printer Drivers");
    for (std::wstring& folder : FoldersOf(L"printer name", strPrinterName)) folders.push_back(std::move(folder));
    const std::wstring programFiles = ProgramFilesFolder();
    if (programFiles.empty()) return {};
    // Each folder below Program Files must be a folder of its own: through a
    // link or junction, deleting the staging folder would delete elsewhere.
    std::wstring path = programFiles;
    for (const std::wstring& folder : folders) {
        path += L"\\" + folder;
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            throw EStagingError(L"The folder " + path + L" is a link, so the driver files are not staged through it.");
    }
    return path;
}

int InfCompareVersion(const std::wstring& strInf1, const std::wstring& strInf2) {
    if (!win::FileExists(strInf1) || !win::FileExists(strInf2)) return core::kInfFileMissing;
    return core::CompareDriverVer(DriverVer(strInf1), DriverVer(strInf2));
}

std::optional<size_t> TextFileLength(const std::wstring& path) {
    const auto text = win::ReadTextFile(path, kMaxTextFileBytes);
    if (!text) return std::nullopt;
    return text->size();
}

TStagingPlan PlanStaging(const TInstallContext& ctx) {
    TStagingPlan plan;
    const std::wstring infName = FileNameOf(ctx.EntryInf());
    FoldersOf(L"INF file name", infName);
    const std::wstring staging = DriverStagingFolder(ctx.Manufactor, ctx.Entry.PrinterName);
    if (staging.empty()) return plan;
    plan.StagedInf = staging + L"\\" + infName;
    plan.CopyNeeded = StagedCopyDiffers(ctx.Entry.DriverDir + L"\\" + infName, plan.StagedInf);
    return plan;
}

std::optional<std::wstring> BufferDriverFiles(const TInstallContext& ctx, TBufferEnding ending, std::wstring* why) {
    const auto failed = [why](std::wstring reason) -> std::optional<std::wstring> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    const core::TRInstallInfo& info = ctx.Entry;
    const std::wstring infName = FileNameOf(ctx.EntryInf());
    FoldersOf(L"INF file name", infName);  // a file in the staging folder: the same rule
    const std::wstring staging = DriverStagingFolder(ctx.Manufactor, info.PrinterName);
    if (staging.empty()) return failed(L"The system does not name its Program Files folder, where the driver files are staged.");
    const std::wstring sourceInf = info.DriverDir + L"\\" + infName;
    const std::wstring stagedInf = staging + L"\\" + infName;

    // A missing staged INF, or one of another version or date, means a fresh copy.
    if (StagedCopyDiffers(sourceInf, stagedInf)) ReplaceStagedCopy(info.DriverDir, staging);

    std::wstring oemInf = stagedInf;
    const std::optional<std::wstring> copy = CopyOemInf(ctx.Libraries.DevSetupDll, stagedInf);
    const DWORD registrationError = copy ? 0 : ::GetLastError();
    const std::wstring registered = copy.value_or(L"");
    const auto notRegistered = [&] {
        return L"DevSetup_RegistryInf of " + ctx.Libraries.DevSetupDll + L" did not register " + stagedInf + L": " +
               (registrationError ? win::codeWithText(registrationError) : std::wstring(L"the library gave no error code")) +
               L".";
    };
    std::wstring compared;
    if (ending == TBufferEnding::Classic) {
        oemInf = registered;
        if (!copy) return failed(notRegistered());
        if (registered.empty() || !win::FileExists(registered))
            return failed(L"DevSetup_RegistryInf of " + ctx.Libraries.DevSetupDll + L" registered " + stagedInf +
                          L", but the system's copy \"" + registered + L"\" is not there.");
        compared = registered;
    } else {
        const std::wstring present = !registered.empty() && win::FileExists(registered) ? registered : stagedInf;
        if (!win::FileExists(present))
            return failed((copy ? std::wstring() : notRegistered() + L" ") + L"The staged INF " + stagedInf +
                          L" is not there either.");
        compared = stagedInf;
    }
    // A copy rewritten on the way (another encoding, say) is not trusted.
    const auto comparedLength = TextFileLength(compared);
    if (!comparedLength || comparedLength != TextFileLength(sourceInf)) oemInf = sourceInf;
    return oemInf;
}
