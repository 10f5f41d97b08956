// Elevation, the user's SID, and security descriptors built from text and read back from folders.
#include "system/Elevation.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <vector>

namespace {

// A SID in "S-1-..." form; empty for a null or broken one.
std::wstring SidText(PSID sid) {
    if (!sid || !::IsValidSid(sid)) return {};
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return {};
    win::LocalMemory owner(text);
    return text;
}

// The trustee of an access entry whose SID follows header and mask (every
// kind a file system keeps). Object and compound entries carry more before
// it; their trustee stays unknown, so a right they grant counts as anyone's.
std::wstring EntrySid(const ACE_HEADER* ace) {
    const auto* bytes = reinterpret_cast<const BYTE*>(ace);
    switch (ace->AceType) {
    case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x0B: case 0x0C: case 0x0F: case 0x10:
        return {};
    default:
        break;
    }
    // The SID must lie wholly inside the entry: 8 bytes of header, then 4 per sub-authority.
    constexpr size_t at = 8;
    if (at + 8 > ace->AceSize) return {};
    const size_t length = 8 + 4 * size_t{bytes[at + 1]};
    if (at + length > ace->AceSize) return {};
    return SidText(const_cast<BYTE*>(bytes + at));
}

}  // namespace

bool IsElevated() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
    const win::KernelHandle token(raw);
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    if (!::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size)) return false;
    return elevation.TokenIsElevated != 0;
}

bool RunningOnWine() {
    // Asked of the loader once (the answer never changes, and the loader
    // keeps a caller waiting while another thread loads a library). Wine's
    // own export; the system's ntdll never has it.
    static const bool wine = [] {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
    }();
    return wine;
}

std::wstring CurrentUserSid() {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
    const win::KernelHandle token(raw);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER)) return {};
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    return SidText(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid);
}

TSecurityDescriptor TSecurityDescriptor::FromSddl(const std::wstring& sddl) {
    TSecurityDescriptor d;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
        d.m_sd.reset(sd);
    return d;
}

core::TFolderSecurity SecurityOf(PSECURITY_DESCRIPTOR sd) {
    core::TFolderSecurity s;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (::GetSecurityDescriptorOwner(sd, &owner, &defaulted)) s.owner = SidText(owner);
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) || !present || !dacl) return s;
    s.hasDacl = true;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (!::GetAce(dacl, i, &raw)) break;
        const auto* header = static_cast<const ACE_HEADER*>(raw);
        core::TAccessEntry e;
        e.type = header->AceType;
        e.flags = header->AceFlags;
        if (header->AceSize >= 8) std::memcpy(&e.mask, static_cast<const BYTE*>(raw) + 4, sizeof e.mask);
        e.sid = EntrySid(header);
        s.dacl.push_back(std::move(e));
    }
    return s;
}

bool ReadFolderSecurity(const std::wstring& path, core::TFolderSecurity& security) {
    // The entry itself: a junction or link is opened, not followed.
    const win::FileHandle folder(::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                               nullptr));
    if (!folder) return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(folder.get(), &info)) return false;
    PSECURITY_DESCRIPTOR sd = nullptr;
    const DWORD error = ::GetSecurityInfo(folder.get(), SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                          nullptr, nullptr, &sd);
    if (error != ERROR_SUCCESS) {
        ::SetLastError(error);
        return false;
    }
    const win::LocalMemory owner(sd);
    security = SecurityOf(sd);
    security.isLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return true;
}

std::wstring AccountName(const std::wstring& sid) {
    PSID raw = nullptr;
    if (!::ConvertStringSidToSidW(sid.c_str(), &raw)) return sid;
    const win::LocalMemory owner(raw);
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, raw, name, &nameSize, domain, &domainSize, &use)) return sid;
    return domainSize ? std::wstring(domain) + L"\\" + name : std::wstring(name);
}
