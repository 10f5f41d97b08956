// Keeps two installs of this package apart, interactive or not, in any session.
#pragma once
#include <windows.h>

#include "win/Handle.h"

// The install lock: a mutex inside a private namespace whose boundary
// holds the Administrators group, so that only an elevated administrator's
// program can create or open it. A program without those rights cannot take
// the name first and keep every install out. Where private namespaces are
// missing (before Windows Vista) the mutex is a global name whose access is
// for administrators and the system only; a mutex of that name that anybody
// else owns (a program that took the name first) is never waited for.
// The step log's line for TState::NotTrusted.
inline constexpr wchar_t kLockNotTrustedLog[] =
    L"The install lock's global name is held by an object that neither the administrators nor the system own: "
    L"no install starts (a restart of Windows frees the name).";

class TInstallMutex {
public:
    enum class TState {
        Held,
        Busy,
        Failed,
        NotTrusted,  // the global name is held by an object neither the administrators nor the system own
    };
    // Where the lock lives: the private namespace where the system has one,
    // or always the global name (as on systems without private namespaces).
    enum class TPlace { PrivateNamespace, GlobalName };

    explicit TInstallMutex(TPlace place = TPlace::PrivateNamespace) : m_place(place) {}
    ~TInstallMutex();
    TInstallMutex(const TInstallMutex&) = delete;
    TInstallMutex& operator=(const TInstallMutex&) = delete;

    // Takes the lock without waiting: Busy while another install holds it;
    // Failed (with the thread's last error) when it cannot be made;
    // NotTrusted when the global name belongs to somebody else.
    TState TryAcquire();
    [[nodiscard]] bool Held() const noexcept { return m_held; }
    // The lock lives in the administrators' private namespace (not under a global name).
    [[nodiscard]] bool InPrivateNamespace() const noexcept { return m_namespace != nullptr; }
    // The lock was taken over from an install that ended without letting it
    // go (a process that crashed or was ended): the system hands it on.
    [[nodiscard]] bool TakenOver() const noexcept { return m_takenOver; }
    void Release() noexcept;

private:
    TPlace m_place;
    HANDLE m_namespace = nullptr;
    win::KernelHandle m_mutex;
    bool m_held = false;
    bool m_takenOver = false;
};
