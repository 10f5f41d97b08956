// COM frame of the plug-in: module entry, exports, class factory and the plug-in object.
#include "ComFrame.h"

#include <strsafe.h>

#include <new>

#include "DebugOutput.h"
#include "PrivateDevmode.h"
#include "PropertySheets.h"

namespace drvpage {
namespace {

// Serves a printer driver UI plug-in to its COM host. DllGetClassObject makes an IOemCF, whose
// CreateInstance makes the IOemUI that the host then calls. Devmode and device-page calls go on to
// hrOEMDevMode and hrOEMDevicePropertySheets, while many other methods only trace and decline. The
// two module-wide counters, changed with interlocked calls, decide in DllCanUnloadNow whether the
// module may go. DllMain stores the handle that ModuleInstance returns, and drops at thread exit
// the printer name CommonUIProp recorded for that thread.
HINSTANCE g_hModule = nullptr;
LONG g_cComponents = 0;  // live IOemUI objects
// Raised and lowered by IOemCF::LockServer; while it is not zero the module stays loaded even with
// no plug-in object alive.
LONG g_cServerLocks = 0;

constexpr DWORD kOemSignature = 0x4D534654;  // 'MSFT'
constexpr DWORD kOemVersion = 1;
constexpr wchar_t kColorProfile[] = L"OEMPROFILE.icm";
// Size demanded and reported by QueryColorProfile, in bytes. The name has 14 characters, so with
// its terminating zero it takes 15 * 2 = 30 bytes and fits with two to spare; a longer name needs
// a larger value here.
constexpr ULONG kColorProfileBytes = 32;

}  // namespace

// Null until DllMain has handled the process attach.
HINSTANCE ModuleInstance() noexcept { return g_hModule; }

// ---- IOemUI ----

IOemUI::IOemUI() noexcept { InterlockedIncrement(&g_cComponents); }

// Runs from the last Release, so the module can report itself unloadable only after the object has
// given up its count.
IOemUI::~IOemUI() { InterlockedDecrement(&g_cComponents); }

// Both supported IDs get the same pointer, as COM identity asks for IUnknown. The reference added
// here belongs to the caller; an unsupported ID leaves null in the out parameter and adds none.
HRESULT IOemUI::QueryInterface(REFIID riid, void** ppv) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:QueryInterface entry.\r\n");
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPrintOemUI)) {
        *ppv = static_cast<IPrintOemUI*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    wchar_t text[80] = {};
    // StringFromGUID2 returns 0 when the buffer is too small. A GUID in text form takes 39
    // characters with its terminating zero, so 80 is enough.
    if (StringFromGUID2(riid, text, 80) > 0) VERBOSE(L"UIDLL:  IOemUI::QueryInterface %ls not supported.\r\n", text);
    return E_NOINTERFACE;
}

ULONG IOemUI::AddRef() noexcept {
    VERBOSE(L"UIDLL:  IOemUI:AddRef entry.\r\n");
    return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG IOemUI::Release() noexcept {
    VERBOSE(L"UIDLL:  IOemUI:Release entry.\r\n");
    if (m_cRef == 0) RIP_CHECK();
    // The count is kept in a local because the object, and m_cRef with it, is gone after the
    // delete, yet the result must still be returned.
    const LONG count = InterlockedDecrement(&m_cRef);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

// Answers one DWORD for the signature or the version. Failures return E_FAIL, with the actual
// reason in the thread's last error.
HRESULT IOemUI::GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) noexcept {
    VERBOSE(L"UIDLL:  IOemUI::GetInfo(%d) entry.\r\n", static_cast<int>(dwMode));
    if (!pcbNeeded ||
        (dwMode != OEMGI_GETSIGNATURE && dwMode != OEMGI_GETVERSION && dwMode != OEMGI_GETPUBLISHERINFO)) {
        WARNING(L"UIDLL:  IOemUI::GetInfo() exit pcbNeeded is NULL! ERROR_INVALID_PARAMETER\r\n");
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    *pcbNeeded = sizeof(DWORD);
    // The needed size is already set at this point, so a caller can ask with a null buffer: cbSize
    // 0 gives *pcbNeeded = 4 and ERROR_INSUFFICIENT_BUFFER, and a second call with 4 bytes
    // succeeds.
    if (cbSize < sizeof(DWORD) || !pBuffer) {
        WARNING(L"UIDLL:  IOemUI::GetInfo() exit insufficient buffer!\r\n");
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return E_FAIL;
    }
    DWORD* value = static_cast<DWORD*>(pBuffer);
    switch (dwMode) {
    case OEMGI_GETSIGNATURE:
        *value = kOemSignature;
        break;
    case OEMGI_GETVERSION:
        *value = kOemVersion;
        break;
    // Reached only with a large enough buffer, since the size check comes first; the needed size
    // then goes back from 4 to 0 and the buffer is not written.
    default:  // OEMGI_GETPUBLISHERINFO
        WARNING(L"UIDLL:  IOemUI::GetInfo() exit mode not supported.\r\n");
        *pcbNeeded = 0;
        SetLastError(ERROR_NOT_SUPPORTED);
        return E_FAIL;
    }
    VERBOSE(L"UIDLL:  IOemUI::GetInfo() exit S_OK, (*pBuffer is %#x).\r\n", *value);
    return S_OK;
}

HRESULT IOemUI::DevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:DevMode(%d, %#llx) entry.\r\n", static_cast<int>(dwMode),
            static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(pOemDMParam)));
    return hrOEMDevMode(dwMode, pOemDMParam);
}

// Keeps the driver's helper interface for the life of the object. Once one is held, later calls
// succeed without looking at their argument, so the first helper stays.
HRESULT IOemUI::PublishDriverInterface(IUnknown* pIUnknown) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:PublishDriverInterface entry.\r\n");
    if (m_pOEMHelp) return S_OK;
    if (!pIUnknown) return E_FAIL;
    // Taken only on success: what a failed call leaves in its out parameter is not the caller's to release.
    void* helper = nullptr;
    const HRESULT hr = pIUnknown->QueryInterface(IID_IPrintOemDriverUI, &helper);
    if (FAILED(hr) || !helper) return E_FAIL;
    // The reference that QueryInterface added passes to m_pOEMHelp, so it is not released here.
    m_pOEMHelp.reset(static_cast<IPrintOemDriverUI*>(helper));
    return S_OK;
}

HRESULT IOemUI::CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:CommonUIProp entry.\r\n");
    (void)dwMode;
    if (pOemCUIPParam && pOemCUIPParam->pPrinterName) {
        // Recorded under the calling thread although the method goes on to return E_FAIL; DllMain
        // removes the entry when the thread ends.
        SetThreadPrinterName(GetCurrentThreadId(), pOemCUIPParam->pPrinterName);
    }
    // The plug-in adds no option items to the driver's own pages.
    return E_FAIL;
}

HRESULT IOemUI::DocumentPropertySheets(PPROPSHEETUI_INFO, LPARAM) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:DocumentPropertySheets entry.\r\n");
    return E_FAIL;
}

HRESULT IOemUI::DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) noexcept {
    WARNING(L"UIDLL:  IOemUI:DevicePropertySheets entry.\r\n");
    return hrOEMDevicePropertySheets(pPSUIInfo, lParam);
}

HRESULT IOemUI::DevQueryPrintEx(POEMUIOBJ, HANDLE, PDEVQUERYPRINT_INFO, PDEVMODEW, PVOID) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:DevQueryPrintEx entry.\r\n");
    return E_NOTIMPL;
}

HRESULT IOemUI::DeviceCapabilities(POEMUIOBJ, HANDLE, PWSTR, WORD, PVOID, PDEVMODEW, PVOID, DWORD, DWORD*) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:DeviceCapabilities entry.\r\n");
    return E_NOTIMPL;
}

HRESULT IOemUI::UpgradePrinter(DWORD, PBYTE) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:UpgradePrinter entry.\r\n");
    return E_NOTIMPL;
}

HRESULT IOemUI::PrinterEvent(PWSTR, INT, DWORD, LPARAM) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:PrinterEvent entry.\r\n");
    return E_NOTIMPL;
}

HRESULT IOemUI::DriverEvent(DWORD, DWORD, LPBYTE, LPARAM) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:DriverEvent entry.\r\n");
    return E_NOTIMPL;
}

// Follows the usual two-call pattern: a null or short buffer gets the required 32 bytes and
// ERROR_INSUFFICIENT_BUFFER, and the next call gets the profile's file name. Query modes other
// than QCP_DEVICEPROFILE fail before the pointers are looked at.
HRESULT IOemUI::QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG ulQueryMode, VOID* pvProfileData,
                                  ULONG* pcbProfileData, ULONG* pflProfileData) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:QueryColorProfile entry.\r\n");
    if (ulQueryMode != QCP_DEVICEPROFILE) return E_FAIL;
    // Nowhere to answer the size or the flags.
    if (!pcbProfileData || !pflProfileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    if (!pvProfileData || *pcbProfileData < kColorProfileBytes) {
        *pcbProfileData = kColorProfileBytes;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return E_FAIL;
    }
    // The copy is bounded by the caller's own size, which has to be read before the next line
    // overwrites it with 32.
    const HRESULT hr = StringCbCopyW(static_cast<wchar_t*>(pvProfileData), *pcbProfileData, kColorProfile);
    *pcbProfileData = kColorProfileBytes;
    *pflProfileData = QCP_PROFILEDISK;
    if (FAILED(hr)) SetLastError(static_cast<DWORD>(hr));
    return hr;
}

HRESULT IOemUI::FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:FontInstallerDlgProc entry.\r\n");
    return E_NOTIMPL;
}

HRESULT IOemUI::UpdateExternalFonts(HANDLE, HANDLE, PWSTR) noexcept {
    VERBOSE(L"UIDLL:  IOemUI:UpdateExternalFonts entry.\r\n");
    return E_NOTIMPL;
}

// ---- IOemCF ----

HRESULT IOemCF::QueryInterface(REFIID riid, void** ppv) noexcept {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG IOemCF::AddRef() noexcept { return static_cast<ULONG>(InterlockedIncrement(&m_cRef)); }

ULONG IOemCF::Release() noexcept {
    if (m_cRef == 0) RIP_CHECK();
    const LONG count = InterlockedDecrement(&m_cRef);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT IOemCF::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) noexcept {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    // The non-throwing form turns a failed allocation into E_OUTOFMEMORY; an exception leaving
    // this noexcept method would end the process.
    auto* object = new (std::nothrow) IOemUI;
    if (!object) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(riid, ppv);
    // Gives up the creation reference. After a successful query the caller's reference keeps the
    // object alive; after a failed one the count reaches zero and the object deletes itself, so
    // both outcomes need this call.
    object->Release();
    return hr;
}

HRESULT IOemCF::LockServer(BOOL bLock) noexcept {
    if (bLock)
        InterlockedIncrement(&g_cServerLocks);
    else
        InterlockedDecrement(&g_cServerLocks);
    return S_OK;
}

}  // namespace drvpage

// ---- Module entry and exports ----

extern "C" BOOL WINAPI DllMain(HINSTANCE hInst, DWORD reason, LPVOID) {
    // Thread notifications stay on: a thread's page registration ends with it.
    switch (static_cast<WORD>(reason)) {
    case DLL_PROCESS_ATTACH:
        VERBOSE(L"UIDLL:  Process attach.\r\n");
        drvpage::g_hModule = hInst;
        break;
    case DLL_THREAD_ATTACH:
        VERBOSE(L"UIDLL:  Thread attach.\r\n");
        break;
    case DLL_THREAD_DETACH:
        // Windows reuses thread IDs, so an entry left behind could be taken for that of a later
        // thread with the same ID.
        drvpage::RemoveThreadPrinterName(GetCurrentThreadId());
        VERBOSE(L"UIDLL:  Thread detach.\r\n");
        break;
    case DLL_PROCESS_DETACH:
        VERBOSE(L"UIDLL:  Process detach.\r\n");
        break;
    }
    return TRUE;
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
    // Both counters must be zero: a live IOemUI still needs this module's code, and a server lock
    // keeps it loaded between objects.
    return (drvpage::g_cComponents == 0 && drvpage::g_cServerLocks == 0) ? S_OK : S_FALSE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    VERBOSE(L"UIDLL:  DllGetClassObject:Create class factory.\r\n");
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_OEMUI)) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) drvpage::IOemCF;
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    // Same hand-over as in CreateInstance: the factory survives only if the query gave the caller
    // a reference.
    factory->Release();
    return hr;
}
