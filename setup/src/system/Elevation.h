// Elevation, the user's SID, and security descriptors: built from text, read back from folders.
#pragma once
#include <windows.h>

#include <string>

#include "core/FolderSecurity.h"
#include "win/Handle.h"

// The process holds its elevated token. False where the system has no such
// notion (before Vista every program of an administrator runs with full rights).
bool IsElevated();

// Wine gives every program of the user the same full token and keeps no
// descriptor on files (it answers with one made from the Unix owner and mode).
bool RunningOnWine();

// The SID of the process's user in "S-1-..." form; empty when it cannot be read.
std::wstring CurrentUserSid();

// A self-relative security descriptor in memory of its own.
class TSecurityDescriptor {
public:
    // From descriptor text; empty, with the thread's last error set, when
    // the system does not take it.
    static TSecurityDescriptor FromSddl(const std::wstring& sddl);

    [[nodiscard]] PSECURITY_DESCRIPTOR get() const noexcept { return m_sd.get(); }
    explicit operator bool() const noexcept { return m_sd.valid(); }

private:
    win::LocalMemory m_sd;
};

// The owner and the access list a descriptor holds.
core::TFolderSecurity SecurityOf(PSECURITY_DESCRIPTOR sd);

// The folder's own owner and access list, never those of where a link
// leads. False, with the thread's last error set, when they cannot be read.
bool ReadFolderSecurity(const std::wstring& path, core::TFolderSecurity& security);

// "DOMAIN\name" for a SID in text form, or the SID itself when the system has no name for it.
std::wstring AccountName(const std::wstring& sid);
