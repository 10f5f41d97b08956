// The install lock in an administrators-only private namespace.
#include "system/InstallMutex.h"

#include <aclapi.h>
#include <sddl.h>

#include "win/Handle.h"

namespace {

constexpr wchar_t kNamespace[] = L"OrvandelDrovaneSetup";
constexpr wchar_t kMutexInNamespace[] = L"OrvandelDrovaneSetup\\Install";
constexpr wchar_t kGlobalMutex[] = L"Global\\OrvandelDrovaneSetupInstall";
// Full access for the Administrators group and the system, nobody else; owned
// by the Administrators group where the token allows it.
constexpr wchar_t kAdminsOnly[] = L"D:P(A;;GA;;;BA)(A;;GA;;;SY)";
constexpr wchar_t kAdminsOwnedAdminsOnly[] = L"O:BAD:P(A;;GA;;;BA)(A;;GA;;;SY)";

using CreateBoundaryFn = HANDLE(WINAPI*)(LPCWSTR, ULONG);
using AddSidFn = BOOL(WINAPI*)(HANDLE*, PSID);
using DeleteBoundaryFn = VOID(WINAPI*)(HANDLE);
using CreateNamespaceFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
using OpenNamespaceFn = HANDLE(WINAPI*)(LPVOID, LPCWSTR);
using CloseNamespaceFn = BOOLEAN(WINAPI*)(HANDLE, ULONG);

template <typename F>
F Kernel32(const char* name) {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(kernel, name))) : nullptr;
}

struct TAdminsOnly {
    win::LocalMemory descriptor;
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    explicit TAdminsOnly(const wchar_t* sddl = kAdminsOnly) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr)) {
            descriptor.reset(sd);
            sa.lpSecurityDescriptor = sd;
        }
    }
};

// The private namespace, created or opened; null where the system has none.
HANDLE OpenAdminNamespace(SECURITY_ATTRIBUTES* sa) {
    const auto createBoundary = Kernel32<CreateBoundaryFn>("CreateBoundaryDescriptorW");
    const auto addSid = Kernel32<AddSidFn>("AddSIDToBoundaryDescriptor");
    const auto deleteBoundary = Kernel32<DeleteBoundaryFn>("DeleteBoundaryDescriptor");
    const auto createNamespace = Kernel32<CreateNamespaceFn>("CreatePrivateNamespaceW");
    const auto openNamespace = Kernel32<OpenNamespaceFn>("OpenPrivateNamespaceW");
    if (!createBoundary || !addSid || !deleteBoundary || !createNamespace || !openNamespace) return nullptr;

    HANDLE boundary = createBoundary(kNamespace, 0);
    if (!boundary) return nullptr;
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof sid;
    HANDLE ns = nullptr;
    if (::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &sidSize) && addSid(&boundary, sid)) {
        ns = createNamespace(sa, boundary, kNamespace);
        if (!ns && ::GetLastError() == ERROR_ALREADY_EXISTS) ns = openNamespace(boundary, kNamespace);
    }
    deleteBoundary(boundary);
    return ns;
}

// True when the Administrators group or the system owns the object: nobody
// without an administrator's rights can give an object either owner.
bool OwnedByAdministratorsOrSystem(HANDLE object) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd) !=
        ERROR_SUCCESS)
        return false;
    const win::LocalMemory held(sd);
    return owner && (::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(owner, WinLocalSystemSid));
}

// The global name's mutex, created owned by the Administrators group where
// the token allows that owner, else with the token's own; `existed` tells
// whether it was there before.
HANDLE CreateGlobalMutex(bool& existed) {
    HANDLE mutex = nullptr;
    TAdminsOnly adminsOwned(kAdminsOwnedAdminsOnly);
    if (adminsOwned.sa.lpSecurityDescriptor) mutex = ::CreateMutexW(&adminsOwned.sa, FALSE, kGlobalMutex);
    if (!mutex && (!adminsOwned.sa.lpSecurityDescriptor || ::GetLastError() == ERROR_INVALID_OWNER)) {
        TAdminsOnly security;
        mutex = ::CreateMutexW(security.sa.lpSecurityDescriptor ? &security.sa : nullptr, FALSE, kGlobalMutex);
    }
    existed = mutex && ::GetLastError() == ERROR_ALREADY_EXISTS;
    return mutex;
}

}  // namespace

TInstallMutex::~TInstallMutex() {
    Release();
    m_mutex.reset();
    if (m_namespace) {
        if (const auto close = Kernel32<CloseNamespaceFn>("ClosePrivateNamespace")) close(m_namespace, 0);
    }
}

TInstallMutex::TState TInstallMutex::TryAcquire() {
    if (m_held) return TState::Held;
    if (!m_mutex) {
        TAdminsOnly security;
        SECURITY_ATTRIBUTES* sa = security.sa.lpSecurityDescriptor ? &security.sa : nullptr;
        if (!m_namespace && m_place == TPlace::PrivateNamespace) m_namespace = OpenAdminNamespace(sa);
        if (m_namespace) {
            m_mutex.reset(::CreateMutexW(sa, FALSE, kMutexInNamespace));
            if (!m_mutex) return TState::Failed;
        } else {
            // Anybody may create a global name: one made by another owner
            // could be held for ever, so it is not waited for.
            bool existed = false;
            m_mutex.reset(CreateGlobalMutex(existed));
            if (!m_mutex) return TState::Failed;
            if (existed && !OwnedByAdministratorsOrSystem(m_mutex.get())) {
                m_mutex.reset();
                ::SetLastError(ERROR_INVALID_OWNER);
                return TState::NotTrusted;
            }
        }
    }
    switch (::WaitForSingleObject(m_mutex.get(), 0)) {
    case WAIT_OBJECT_0:
        m_held = true;
        m_takenOver = false;
        return TState::Held;
    case WAIT_ABANDONED:  // an install that ended without releasing it: the lock is free now
        m_held = true;
        m_takenOver = true;
        return TState::Held;
    case WAIT_TIMEOUT:
        return TState::Busy;
    default:
        return TState::Failed;
    }
}

void TInstallMutex::Release() noexcept {
    if (!m_held) return;
    ::ReleaseMutex(m_mutex.get());
    m_held = false;
}
