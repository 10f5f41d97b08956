// Who may change a folder: the descriptor the elevated installer gives its folders, and the check of folders it finds in place.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

inline constexpr std::wstring_view kSidAdministrators = L"S-1-5-32-544";
inline constexpr std::wstring_view kSidLocalSystem = L"S-1-5-18";

// Access-entry types that grant (allowed, compound, object, callback,
// callback object); every other type denies, audits or labels.
inline constexpr uint8_t kAceAllowed = 0x00;
inline constexpr uint8_t kAceDenied = 0x01;
inline constexpr uint8_t kAceInheritOnly = 0x08;  // entry flag: applies to children only

// Rights that change a folder or what it holds: add a file or a subfolder,
// write extended attributes, delete a child, write attributes, delete,
// change the access list or the owner, and the generic write and all.
inline constexpr uint32_t kFolderWriteRights = 0x2 | 0x4 | 0x10 | 0x40 | 0x100 | 0x10000 | 0x40000 | 0x80000 |
                                               0x10000000 | 0x40000000;

// One entry of a folder's access list; the trustee in "S-1-..." form.
struct TAccessEntry {
    uint8_t type = kAceAllowed;
    uint8_t flags = 0;
    uint32_t mask = 0;
    std::wstring sid;
};

// What the system says about a folder found on disk.
struct TFolderSecurity {
    std::wstring owner;          // "S-1-..." form; empty when there is none
    bool hasDacl = false;        // without an access list everyone may do anything
    std::vector<TAccessEntry> dacl;
    bool isLink = false;         // a junction or symbolic link stands in the folder's place
};

enum class TFolderTrust {
    Trusted,         // owned by Administrators or SYSTEM, changed by nobody else
    Link,            // a link: where it leads was never checked
    ForeignOwner,    // `sid` owns it
    NoAccessList,    // everyone may change it
    OthersMayWrite,  // `sid` may change it
};

struct TFolderVerdict {
    TFolderTrust trust = TFolderTrust::Trusted;
    std::wstring sid;  // the owner or the trustee that made it untrusted
};

// A folder that only Administrators and SYSTEM can change: owned by one of
// them, with an access list whose granting entries that apply to the folder
// itself give write rights to no one else.
TFolderVerdict CheckAdminOnlyFolder(const TFolderSecurity& folder);

// The descriptor, in the system's descriptor definition language, of each
// folder the elevated installer creates for its files: owned by
// Administrators, full control to Administrators and SYSTEM, read and
// execute to `userSid`, passed on to files and subfolders, nothing taken
// from the folder above. Nothing when `userSid` is not a SID.
std::optional<std::wstring> ProtectedFolderSddl(std::wstring_view userSid);

}  // namespace core
