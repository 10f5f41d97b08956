// Folders of the elevated installer: the descriptor it gives them and which folders found in place it accepts.
#include "core/FolderSecurity.h"

#include <gtest/gtest.h>

namespace {

using core::TAccessEntry;
using core::TFolderSecurity;
using core::TFolderTrust;

// Tests how a folder's owner and access list are judged, and the descriptor text for a new folder.
// CheckAdminOnlyFolder works on a plain TFolderSecurity value, so no real folder is touched; it
// returns a reason and, where an account is to blame, that account's SID. The cases start from
// Protected(), which must be accepted, and change one aspect each, so a differing verdict points
// to that change. ProtectedFolderSddl should describe the same owner and entries as Protected().
const std::wstring kAdmins(core::kSidAdministrators);
const std::wstring kSystem(core::kSidLocalSystem);
const std::wstring kUser = L"S-1-5-21-1004336348-1177238915-682003330-1001";
const std::wstring kUsers = L"S-1-5-32-545";
// Windows replaces this SID with the creator's own when a child inherits the entry.
const std::wstring kCreatorOwner = L"S-1-3-0";
constexpr uint32_t kFullControl = 0x1F01FF;
// Contains none of the write, delete or ownership bits that the table below tests one at a time,
// so granting it to anyone is acceptable.
constexpr uint32_t kReadExecute = 0x1200A9;
// Object inherit (1) plus container inherit (2), written OICI in the descriptor text. Adding 8
// makes an entry inherit-only: 0x0B no longer applies to the folder itself, whereas 0x03 does.
constexpr uint8_t kObjectContainerInherit = 0x03;

// The folder as the installer creates it.
TFolderSecurity Protected() {
    return {kAdmins, true,
            {{core::kAceAllowed, kObjectContainerInherit, kFullControl, kAdmins},
             {core::kAceAllowed, kObjectContainerInherit, kFullControl, kSystem},
             {core::kAceAllowed, kObjectContainerInherit, kReadExecute, kUser}},
            false};
}

// Appends to a fresh copy of the accepted folder, so the extra entry alone can change the verdict.
TFolderSecurity With(TAccessEntry extra) {
    TFolderSecurity f = Protected();
    f.dacl.push_back(std::move(extra));
    return f;
}

TEST(FolderSecurity, AdminOnlyFolderTable) {
    struct Case {
        const char* what;
        TFolderSecurity folder;
        TFolderTrust trust;
        std::wstring sid;
    };
    TFolderSecurity systemOwned = Protected();
    systemOwned.owner = kSystem;
    TFolderSecurity userOwned = Protected();
    userOwned.owner = kUser;
    TFolderSecurity noOwner = Protected();
    noOwner.owner.clear();
    TFolderSecurity noDacl = Protected();
    // To Windows a missing list means full access for everyone, while an empty list grants nobody
    // anything. The two must be kept apart, so hasDacl is a separate flag and an empty dacl alone
    // is not refused.
    noDacl.hasDacl = false;
    noDacl.dacl.clear();
    TFolderSecurity emptyDacl = Protected();
    emptyDacl.dacl.clear();
    TFolderSecurity link = Protected();
    // Owner and entries stay acceptable, so this shows that the link is refused on its own
    // account.
    link.isLink = true;
    // One write-like bit is enough for refusal, whether specific, such as 0x2, or generic, such as
    // 0x40000000. Entries count by what they grant to accounts other than Administrators and
    // SYSTEM. SIDs must match in full: S-1-5-32-5440 merely begins like the Administrators SID and
    // is still foreign.
    const Case cases[] = {
        {"as the installer makes it", Protected(), TFolderTrust::Trusted, {}},
        {"owned by SYSTEM", systemOwned, TFolderTrust::Trusted, {}},
        {"an empty list lets only the owner in", emptyDacl, TFolderTrust::Trusted, {}},
        {"owned by the user", userOwned, TFolderTrust::ForeignOwner, kUser},
        {"no owner", noOwner, TFolderTrust::ForeignOwner, L""},
        {"no access list", noDacl, TFolderTrust::NoAccessList, {}},
        {"a link, even an admin-owned one", link, TFolderTrust::Link, {}},
        {"users may add files", With({core::kAceAllowed, 0, 0x2, kUsers}), TFolderTrust::OthersMayWrite, kUsers},
        {"users may add folders", With({core::kAceAllowed, 0, 0x4, kUsers}), TFolderTrust::OthersMayWrite, kUsers},
        {"user may delete children", With({core::kAceAllowed, 0, 0x40, kUser}), TFolderTrust::OthersMayWrite, kUser},
        {"user may delete", With({core::kAceAllowed, 0, 0x10000, kUser}), TFolderTrust::OthersMayWrite, kUser},
        {"user may change the list", With({core::kAceAllowed, 0, 0x40000, kUser}), TFolderTrust::OthersMayWrite, kUser},
        {"user may take it", With({core::kAceAllowed, 0, 0x80000, kUser}), TFolderTrust::OthersMayWrite, kUser},
        {"generic write", With({core::kAceAllowed, 0, 0x40000000, kUser}), TFolderTrust::OthersMayWrite, kUser},
        {"generic all", With({core::kAceAllowed, 0, 0x10000000, kUser}), TFolderTrust::OthersMayWrite, kUser},
        {"full control to the user", With({core::kAceAllowed, 0, kFullControl, kUser}), TFolderTrust::OthersMayWrite,
         kUser},
        {"a callback entry grants too", With({0x09, 0, 0x2, kUser}), TFolderTrust::OthersMayWrite, kUser},
        {"an object entry grants too", With({0x05, 0, 0x2, kUser}), TFolderTrust::OthersMayWrite, kUser},
        {"read for everyone is fine", With({core::kAceAllowed, 0, kReadExecute, L"S-1-1-0"}), TFolderTrust::Trusted, {}},
        {"a denying entry grants nothing", With({core::kAceDenied, 0, kFullControl, kUser}), TFolderTrust::Trusted, {}},
        {"an audit entry grants nothing", With({0x02, 0, kFullControl, kUser}), TFolderTrust::Trusted, {}},
        // Inherit-only entries reach only children created without a protected descriptor.
        {"inherit-only for creator owner", With({core::kAceAllowed, 0x0B, 0x10000000, kCreatorOwner}),
         TFolderTrust::Trusted, {}},
        {"creator owner on the folder itself", With({core::kAceAllowed, 0x03, 0x10000000, kCreatorOwner}),
         TFolderTrust::OthersMayWrite, kCreatorOwner},
        {"a look-alike of Administrators", With({core::kAceAllowed, 0, kFullControl, L"S-1-5-32-5440"}),
         TFolderTrust::OthersMayWrite, L"S-1-5-32-5440"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const core::TFolderVerdict v = core::CheckAdminOnlyFolder(c.folder);
        EXPECT_EQ(v.trust, c.trust);
        EXPECT_EQ(v.sid, c.sid);
    }
}

TEST(FolderSecurity, ProtectedDescriptorText) {
    // O:BA makes Administrators the owner, and D:P stops entries being inherited from the parent.
    // Without the P, a parent's looser rights could flow into the new folder.
    EXPECT_EQ(core::ProtectedFolderSddl(kUser),
              L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;" + kUser + L")");
    EXPECT_EQ(core::ProtectedFolderSddl(L"S-1-5-18"), L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;S-1-5-18)");
    // Anything but a SID in text form is refused, so the text cannot gain entries.
    for (const wchar_t* bad : {L"", L"S-1-", L"S-1-5-", L"S-1-5--18", L"BA", L"S-1-5-18)(A;;FA;;;WD",
                               L"S-1-5-18;", L"s-1-5-18", L"S-2-5-18", L"S-1-5-18 "}) {
        // The SID is pasted into the last entry. With S-1-5-18)(A;;FA;;;WD the text would close
        // that entry and add one giving everyone full access. Even BA, a valid alias in such text,
        // is refused because only the numeric form is accepted.
        EXPECT_FALSE(core::ProtectedFolderSddl(bad).has_value()) << bad;
    }
}

}  // namespace
