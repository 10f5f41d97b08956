// COM frame of the plug-in: the class factory, the plug-in object and the module values.
#pragma once
#include "OemInterface.h"
#include "win/Handle.h"

namespace drvpage {

// This DLL's instance handle, the resource module of the page.
HINSTANCE ModuleInstance() noexcept;

// The driver UI's plug-in object.
class IOemUI final : public IPrintOemUI {
public:
    IOemUI() noexcept;
    // The interface bases have no virtual destructor, so the object has to be deleted as an
    // IOemUI; deleting it through an IUnknown or IPrintOemUI pointer is undefined behaviour.
    ~IOemUI();
    // A copy would carry over the count without the references behind it, so copying is ruled out.
    IOemUI(const IOemUI&) = delete;
    IOemUI& operator=(const IOemUI&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;
    // IPrintOemCommon
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD dwMode, PVOID pBuffer, DWORD cbSize, PDWORD pcbNeeded) noexcept override;
    HRESULT STDMETHODCALLTYPE DevMode(DWORD dwMode, POEMDMPARAM pOemDMParam) noexcept override;
    // IPrintOemUI
    HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* pIUnknown) noexcept override;
    // An exception leaving a noexcept method ends the host process through std::terminate, so a
    // body that uses allocating helpers has to catch inside.
    HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD dwMode, POEMCUIPPARAM pOemCUIPParam) noexcept override;
    HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) noexcept override;
    HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) noexcept override;
    HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ poemuiobj, HANDLE hPrinter, PDEVQUERYPRINT_INFO pDQPInfo,
                                              PDEVMODEW pPublicDM, PVOID pOEMDM) noexcept override;
    HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ poemuiobj, HANDLE hPrinter, PWSTR pDeviceName,
                                                 WORD wCapability, PVOID pOutput, PDEVMODEW pPublicDM, PVOID pOEMDM,
                                                 DWORD dwOld, DWORD* dwResult) noexcept override;
    HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD dwLevel, PBYTE pDriverUpgradeInfo) noexcept override;
    HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR pPrinterName, INT iDriverEvent, DWORD dwFlags,
                                           LPARAM lParam) noexcept override;
    HRESULT STDMETHODCALLTYPE DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, LPBYTE pDriverInfo,
                                          LPARAM lParam) noexcept override;
    HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE hPrinter, POEMUIOBJ poemuiobj, PDEVMODEW pPublicDM,
                                                PVOID pOEMDM, ULONG ulQueryMode, VOID* pvProfileData,
                                                ULONG* pcbProfileData, ULONG* pflProfileData) noexcept override;
    HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND hWnd, UINT usMsg, WPARAM wParam,
                                                   LPARAM lParam) noexcept override;
    // The driver calls by slot, and the slots come from IPrintOemUI, not from the order here;
    // override turns a signature that drifts from the interface into a compile error.
    HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE hPrinter, HANDLE hHeap,
                                                  PWSTR pwstrCartridges) noexcept override;

private:
    // Starts at 1, so whoever creates the object already holds a reference and owes one Release.
    LONG m_cRef = 1;
    // Empty until PublishDriverInterface has run, so code using it has to allow for that.
    win::ComPtr<IPrintOemDriverUI> m_pOEMHelp;  // the driver's helper, once published
};

// Class factory of IOemUI objects.
class IOemCF final : public IClassFactory {
public:
    IOemCF() noexcept = default;
    IOemCF(const IOemCF&) = delete;
    IOemCF& operator=(const IOemCF&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;
    // A non-null pUnkOuter asks for aggregation; IOemUI has no member to keep an outer object in
    // and so cannot delegate to one.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) noexcept override;
    // The factory has no lock counter of its own, so any lock state must live outside the object.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL bLock) noexcept override;

private:
    // Counts references to the factory alone, separate from those of the objects it creates.
    LONG m_cRef = 1;
};

}  // namespace drvpage
