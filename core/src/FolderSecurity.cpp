// Who may change a folder: the protecting descriptor and the check of folders found in place.
#include "core/FolderSecurity.h"

namespace core {

namespace {

bool IsAdminOrSystem(std::wstring_view sid) { return sid == kSidAdministrators || sid == kSidLocalSystem; }

bool Grants(uint8_t type) {
    switch (type) {
    case 0x00:  // allowed
    case 0x04:  // allowed compound
    case 0x05:  // allowed object
    case 0x09:  // allowed callback
    case 0x0B:  // allowed callback object
        return true;
    default:
        return false;
    }
}

// "S-1-" followed by dash-separated decimal numbers: nothing that could
// close the entry or add another one to the descriptor text.
bool IsSidText(std::wstring_view sid) {
    if (!sid.starts_with(L"S-1-") || sid.size() > 200) return false;
    bool digitBefore = false;
    for (wchar_t c : sid.substr(4)) {
        if (c >= L'0' && c <= L'9') {
            digitBefore = true;
        } else if (c == L'-' && digitBefore) {
            digitBefore = false;
        } else {
            return false;
        }
    }
    return digitBefore;
}

}  // namespace

TFolderVerdict CheckAdminOnlyFolder(const TFolderSecurity& folder) {
    if (folder.isLink) return {TFolderTrust::Link, {}};
    if (!IsAdminOrSystem(folder.owner)) return {TFolderTrust::ForeignOwner, folder.owner};
    if (!folder.hasDacl) return {TFolderTrust::NoAccessList, {}};
    for (const TAccessEntry& e : folder.dacl) {
        if (!Grants(e.type) || (e.flags & kAceInheritOnly)) continue;
        if ((e.mask & kFolderWriteRights) && !IsAdminOrSystem(e.sid)) return {TFolderTrust::OthersMayWrite, e.sid};
    }
    return {TFolderTrust::Trusted, {}};
}

std::optional<std::wstring> ProtectedFolderSddl(std::wstring_view userSid) {
    if (!IsSidText(userSid)) return std::nullopt;
    // OICI: files and subfolders get the same entries; P: nothing inherited.
    // FA is full control; 0x1200a9 is read, list and execute (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE).
    return L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;" + std::wstring(userSid) + L")";
}

}  // namespace core
