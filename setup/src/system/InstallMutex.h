// Keeps two installs of this package apart, interactive or not, in any session.
#pragma once
#include <windows.h>

#include "win/Handle.h"

// The install lock: a mutex inside a private namespace whose boundary
// holds the Administrators group, so that only an elevated administrator's
// program can create or open it. A program without those rights cannot take
// the name first and keep every install out. Where private namespaces are
// missing (before Windows Vista) the mutex is a global name whose access is
// for administrators and the system only.
class TInstallMutex {
public:
    enum class TState { Held, Busy, Failed };

    TInstallMutex() = default;
    ~TInstallMutex();
    TInstallMutex(const TInstallMutex&) = delete;
    TInstallMutex& operator=(const TInstallMutex&) = delete;

    // Takes the lock without waiting: Busy while another install holds it;
    // Failed (with the thread's last error) when it cannot be made.
    TState TryAcquire();
    [[nodiscard]] bool Held() const noexcept { return m_held; }
    // The lock lives in the administrators' private namespace (not under a global name).
    [[nodiscard]] bool InPrivateNamespace() const noexcept { return m_namespace != nullptr; }
    // The lock was taken over from an install that ended without letting it
    // go (a process that crashed or was ended): the system hands it on.
    [[nodiscard]] bool TakenOver() const noexcept { return m_takenOver; }
    void Release() noexcept;

private:
    HANDLE m_namespace = nullptr;
    win::KernelHandle m_mutex;
    bool m_held = false;
    bool m_takenOver = false;
};
