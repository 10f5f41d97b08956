// The installed models' record in HKLM.
#include "engine/InstallRecord.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "core/GpdVersion.h"
#include "win/Files.h"
#include "win/Handle.h"
#include "win/Registry.h"
#include "win/Text.h"

namespace {

// A 32-bit installer on 64-bit Windows writes where 64-bit tools read.
REGSAM View(bool wow64) { return wow64 ? KEY_WOW64_64KEY : 0; }

// Gives the current UTC time in the form InstalledAt has. Each field is zero-padded, so for
// four-digit years the text is 20 characters, within the 32 of the buffer, and sorting such texts
// sorts them by time.
std::wstring NowUtc() {
    SYSTEMTIME t{};
    ::GetSystemTime(&t);
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02uZ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

}  // namespace

std::wstring PackageDriverVersion(const core::TRInstallInfo& entry) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    const win::FindHandle find(::FindFirstFileW((entry.DriverDir + L"\\*.gpd").c_str(), &fd));
    // A missing folder and a folder without a match both end here with an empty version.
    if (!find) return {};
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (::FindNextFileW(find.get(), &fd));
    // The order FindNextFileW gives depends on the file system, so sorting makes the choice
    // repeatable. The comparison is by character code: "B.gpd" comes before "a.gpd".
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        std::string text;
        // A description that cannot be read, or has no version line, is passed over and the next
        // name is tried.
        if (!win::ReadWholeFile(entry.DriverDir + L"\\" + name, text, 4u << 20)) continue;
        if (const auto v = core::GpdFileVersion(text)) return win::fromAnsi(*v);
    }
    return {};
}

bool WriteInstallRecord(bool wow64, const std::wstring& model, TInstallRecord record) {
    // A backslash would make keys below keys; a key name has at most 255 characters.
    if (model.empty() || model.size() > 255 || model.find(L'\\') != std::wstring::npos) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // Full access, because RegDeleteTreeW must enumerate and delete below this key and the model's
    // key is created under it again.
    win::RegKey records = win::CreateRegKey(HKEY_LOCAL_MACHINE, kInstallRecordKey, KEY_ALL_ACCESS | View(wow64));
    if (!records) return false;
    ::RegDeleteTreeW(records.get(), model.c_str());  // nothing of an earlier record stays
    win::RegKey key = win::CreateRegKey(records.get(), model, KEY_SET_VALUE | View(wow64));
    if (!key) return false;
    record.InstalledAt = NowUtc();
    // The list holds pointers into the by-value copy, so the time must be set before the loop.
    // InstalledAt is written last: a record that has it also got the three values before it.
    for (const auto& [name, value] : {std::pair{L"DriverVersion", &record.DriverVersion},
                                      std::pair{L"Queue", &record.Queue},
                                      std::pair{L"Port", &record.Port},
                                      std::pair{L"InstalledAt", &record.InstalledAt}}) {
        if (!win::WriteRegString(key.get(), name, *value)) return false;
    }
    return true;
}

// Empty result only when the key cannot be opened. A value that is missing or unreadable becomes
// an empty string, so a partly written record still reads as a record.
std::optional<TInstallRecord> ReadInstallRecord(bool wow64, const std::wstring& model) {
    win::RegKey key =
        win::OpenRegKey(HKEY_LOCAL_MACHINE, std::wstring(kInstallRecordKey) + L"\\" + model, KEY_QUERY_VALUE | View(wow64));
    if (!key) return std::nullopt;
    TInstallRecord r;
    r.DriverVersion = win::ReadRegString(key.get(), L"DriverVersion").value_or(L"");
    r.Queue = win::ReadRegString(key.get(), L"Queue").value_or(L"");
    r.Port = win::ReadRegString(key.get(), L"Port").value_or(L"");
    r.InstalledAt = win::ReadRegString(key.get(), L"InstalledAt").value_or(L"");
    return r;
}

std::vector<std::wstring> InstallRecordsNaming(bool wow64, const std::wstring& queue) {
    std::vector<std::wstring> models;
    win::RegKey root = win::OpenRegKey(HKEY_LOCAL_MACHINE, kInstallRecordKey, KEY_READ | View(wow64));
    if (!root) return models;
    for (const auto& model : win::RegSubkeyNames(root.get())) {
        const auto record = ReadInstallRecord(wow64, model);
        // Queue names are compared whole and without regard to case, by character code rather than
        // by the user's language.
        if (record && ::CompareStringOrdinal(record->Queue.c_str(), -1, queue.c_str(), -1, TRUE) == CSTR_EQUAL)
            models.push_back(model);
    }
    return models;
}

// Collects the names first and deletes afterwards, since deleting keys during an enumeration
// shifts its indexes. The key is opened for writing only when something matched. A record that
// could not be deleted is not counted, so the result can be lower than the number of matches.
int ForgetInstallRecords(bool wow64, const std::wstring& queue) {
    const std::vector<std::wstring> models = InstallRecordsNaming(wow64, queue);
    if (models.empty()) return 0;
    win::RegKey root = win::OpenRegKey(HKEY_LOCAL_MACHINE, kInstallRecordKey, KEY_ALL_ACCESS | View(wow64));
    int forgotten = 0;
    for (const auto& model : models)
        if (root && ::RegDeleteTreeW(root.get(), model.c_str()) == ERROR_SUCCESS) ++forgotten;
    return forgotten;
}
