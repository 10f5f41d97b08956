// Driver staging: the model's driver package copied under Program Files, its INF registered, the INF to install chosen.
#include "BufferDriver.h"

#include <windows.h>
#include <shlobj.h>

#include "AppState.h"
#include "InstallFunc.h"
#include "MyUtils.h"
#include "core/FolderName.h"
#include "core/InfVersion.h"
#include "win/Files.h"
#include "win/Handle.h"
#include "win/Text.h"

namespace {

constexpr DWORD kDriverVerChars = 2048;
// 67,108,864 bytes. The limit also keeps a file's size within the DWORD that ReadFile takes.
constexpr ULONGLONG kMaxTextFileBytes = 64ull << 20;  // far above any INF

// Program Files of 32-bit programs: the shipped installer is one, and its
// 64-bit test build stages in the same place.
std::wstring ProgramFilesFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    // A 32-bit program on 64-bit Windows gets the x86 folder under the plain name; a 64-bit one
    // has to ask for it. An empty result tells the callers that there is no place to stage.
    const int folder = sizeof(void*) == 8 ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES;
    return ::SHGetSpecialFolderPathW(nullptr, path, folder, FALSE) ? std::wstring(path) : std::wstring();
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    // x64\driver.inf gives driver.inf. The subfolder is dropped, so the source INF is expected
    // directly in the entry's driver folder.
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void RequireFolderName(const std::wstring& what, const std::wstring& name) {
    if (!core::IsSingleFolderName(name))
        throw EStagingError(L"The " + what + L" \"" + name +
                            L"\" cannot be used as a single folder or file name, so the driver files are not staged.");
}

std::wstring DriverVer(const std::wstring& inf) {
    std::wstring value(kDriverVerChars, L'\0');
    // The full path matters: the system looks for a bare file name in the Windows folder. A
    // missing key gives an empty string, and `n` leaves out the closing null, so the resize cuts
    // the buffer to the value itself.
    const DWORD n = ::GetPrivateProfileStringW(L"Version", L"DriverVer", L"", value.data(), kDriverVerChars,
                                               win::ExpandFileName(inf).c_str());
    value.resize(n);
    return value;
}

}  // namespace

// Nothing is created here. Maker "Maker" and printer "P100" give Maker\Printer Drivers\P100 below
// Program Files. An unusable name or a link raises EStagingError, while an unknown Program Files
// folder gives an empty path.
std::wstring DriverStagingFolder(const std::wstring& strManufactor, const std::wstring& strPrinterName) {
    RequireFolderName(L"maker name", strManufactor);
    RequireFolderName(L"printer name", strPrinterName);
    const std::wstring programFiles = ProgramFilesFolder();
    if (programFiles.empty()) return {};
    // Each folder below Program Files must be a folder of its own: through a
    // link or junction, deleting the staging folder would delete elsewhere.
    std::wstring path = programFiles;
    for (const std::wstring& part : {strManufactor, std::wstring(L"Printer Drivers"), strPrinterName}) {
        path += L"\\" + part;
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        // A folder that does not exist yet passes. It must be tested first, because
        // INVALID_FILE_ATTRIBUTES has all bits set, the link bit among them.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            throw EStagingError(L"The folder " + path + L" is a link, so the driver files are not staged through it.");
    }
    return path;
}

int InfCompareVersion(const std::wstring& strInf1, const std::wstring& strInf2) {
    if (!win::FileExists(strInf1) || !win::FileExists(strInf2)) return core::kInfFileMissing;
    return core::CompareDriverVer(DriverVer(strInf1), DriverVer(strInf2));
}

// Counts characters, not bytes, so that the same text in two encodings compares equal: "AB" is 2
// bytes in ANSI and 6 in UTF-16 with its mark, and both give 2. No value means the file could not
// be read whole or is too large.
std::optional<size_t> TextFileLength(const std::wstring& path) {
    win::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file.get(), &size) || static_cast<ULONGLONG>(size.QuadPart) > kMaxTextFileBytes)
        return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        DWORD n = 0;
        // A read may deliver less than asked, hence the loop. Zero bytes before the end means the
        // file became shorter meanwhile, and no length is given.
        if (!::ReadFile(file.get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr) || n == 0)
            return std::nullopt;
        got += n;
    }
    const std::string_view text(bytes);
    // Either byte order has two bytes per unit, so the count needs no conversion: 6 bytes less the
    // 2 of the mark, halved, is 2.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return (text.size() - 2) / 2;
    if (text.starts_with("\xEF\xBB\xBF")) return win::fromAnsi(text.substr(3), CP_UTF8).size();
    return win::fromAnsi(text, CP_ACP).size();
}

// False means that no usable INF came out; bad names, links and failed copies raise EStagingError
// instead. `strOemInf` may have been changed even when false comes back.
bool BufferDriverFiles(const core::TRInstallInfo& info, bool b64BitWindows, const std::wstring& strManufactor,
                       const std::wstring& strDevSetupDll, TBufferEnding ending, std::wstring& strOemInf) {
    const std::wstring infName = FileNameOf(b64BitWindows ? info.INFX64 : info.INF2K);
    RequireFolderName(L"INF file name", infName);
    const std::wstring staging = DriverStagingFolder(strManufactor, info.PrinterName);
    if (staging.empty()) return false;
    const std::wstring sourceInf = info.DriverDir + L"\\" + infName;
    const std::wstring stagedInf = staging + L"\\" + infName;

    // A missing staged INF, or one of another version or date, means a fresh copy.
    if (InfCompareVersion(sourceInf, stagedInf) != 0) {
        // Removing the old package first keeps files that the new one no longer has from staying
        // among the staged ones.
        if (win::DirectoryExists(staging)) win::DeleteTree(staging);  // what stays is copied over
        if (!win::ForceDirectories(staging) || !win::CopyTree(info.DriverDir, staging)) {
            const DWORD e = ::GetLastError();
            throw EStagingError(L"The driver folder " + info.DriverDir + L" cannot be copied to " + staging + L":\r\n" +
                                win::systemErrorText(e));
        }
    }

    strOemInf = stagedInf;
    std::wstring registered;
    // Success is judged below by whether `registered` names an existing file.
    CopyOemInf(strDevSetupDll, stagedInf, registered);
    std::wstring compared;
    if (ending == TBufferEnding::Classic) {
        // This ending installs from the system's registered copy and gives up without it.
        strOemInf = registered;
        if (registered.empty() || !win::FileExists(registered)) return false;
        compared = registered;
    } else {
        // Here a failed registration is tolerated as long as the staged INF exists. `strOemInf`
        // stays the staged INF, so that is the file to compare, even when a registered copy was
        // found.
        const std::wstring present = !registered.empty() && win::FileExists(registered) ? registered : stagedInf;
        if (!win::FileExists(present)) return false;
        compared = stagedInf;
    }
    // A copy rewritten on the way (another encoding, say) is not trusted.
    const auto comparedLength = TextFileLength(compared);
    // With 5,000 characters in both files the choice stands; with 5,001 in one of them the source
    // INF is installed instead. An unreadable source has no length, which also counts as a
    // difference.
    if (!comparedLength || comparedLength != TextFileLength(sourceInf)) strOemInf = sourceInf;
    return true;
}

bool BufferDriverFiles(const TInstallState& state, TBufferEnding ending, std::wstring& strOemInf) {
    // A negative index means no entry is selected; `strOemInf` is then left untouched.
    if (state.m_iSelect < 0) return false;
    core::TRInstallInfo info;
    g_InstallInfos.GetInstallInfo(state.m_iSelect, info);
    return BufferDriverFiles(info, state.Is64BitWindows(), state.m_strManufactor, state.m_strDevSetupDll, ending,
                             strOemInf);
}
