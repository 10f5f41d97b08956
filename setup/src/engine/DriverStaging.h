// Driver staging: the model's driver package copied under Program Files, its INF registered, the INF to install chosen.
#pragma once
#include <optional>
#include <string>

#include "core/UserError.h"
#include "engine/InstallContext.h"

// A staging folder that cannot be made from the entry's names, or a copy
// that failed; the text says which and why.
class EStagingError : public core::EUserError {
public:
    using core::EUserError::EUserError;
};

// What a window does after registration. Classic: hand back the system's
// copy of the INF, or fail when there is none. Skinned: hand back the staged
// INF, falling back on it when the system's copy is missing.
// Both hand back the INF in the source driver folder instead when the
// compared copy's text length differs from the source's.
enum class TBufferEnding { Classic, Skinned };

// The staging folder of a model: <Program Files>\<maker>\Printer Drivers\<model>,
// with the Program Files folder of 32-bit programs. A "\" or "/" in the maker
// or model name makes folders below one another, each named without trailing
// dots and blanks, as the system makes it. Raises EStagingError when a
// name could lead out of the staging folder ("..", a drive, an absolute or
// network path, a device name, an empty folder name) or a folder on the way
// is a link; empty when the system cannot name the Program Files folder.
std::wstring DriverStagingFolder(const std::wstring& strManufactor, const std::wstring& strPrinterName);

// Stages the entry's driver folder under the maker's folder (replacing an
// earlier copy whose INF differs in DriverVer version or date, or whose
// DriverVer date cannot be read), registers the staged INF through the
// in-process library and hands back the INF for the offline install; nothing
// when there is no usable one, and then `why` (when given) says which step
// failed, with the call and the system's text for its error. The INF's name
// comes from INFX64 on 64-bit Windows, else INF2K. Raises EStagingError or
// EDllError (library).
std::optional<std::wstring> BufferDriverFiles(const TInstallContext& ctx, TBufferEnding ending,
                                              std::wstring* why = nullptr);

// What staging would do, found out without changing anything: the staged
// INF (empty when the system names no Program Files folder) and whether the
// entry's driver folder would be copied there first. Raises EStagingError
// as DriverStagingFolder does.
struct TStagingPlan {
    std::wstring StagedInf;
    bool CopyNeeded = true;
};
TStagingPlan PlanStaging(const TInstallContext& ctx);

// Compares two INF files by their DriverVer entries: 1 the first is newer,
// -1 the second, 0 equal (dates at most a day apart), 2147483647 when one
// of them does not exist. Raises core::EInfVersionError for a bad date.
int InfCompareVersion(const std::wstring& strInf1, const std::wstring& strInf2);

// Length in characters of a text file, decoded by its byte-order mark
// (UTF-16 LE or BE, UTF-8) or else in the system code page; nothing when it
// cannot be read.
std::optional<size_t> TextFileLength(const std::wstring& path);
