// The printer and port manager window: shown modally by the main window, or
// the main window itself in manager mode.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "forms/AddNetPortDialog.h"
#include "forms/AddPortDialog.h"
#include "forms/PrinterImages.h"
#include "state/AppState.h"
#include "system/InstallMutex.h"
#include "system/PrinterChanges.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/UsbNotifier.h"

class TFormManager : public ui::TForm {
public:
    using TChangeSourceFactory = std::function<std::unique_ptr<IPrinterChangeSource>()>;

    // `windows` decides the test-page item; `changes` is where the change
    // watcher learns of spooler changes.
    explicit TFormManager(TWindowsInfo windows = AppWindowsInfo(), TChangeSourceFactory changes = SpoolerPrinterChanges);
    ~TFormManager() override;

    // Rebuild the list of attached USB printers, the port lists, the queue
    // list and the driver list.
    void RefreshOnlineUSBPorts();
    void RefreshSystemPorts();
    virtual void RefreshSystemPrinters();
    void RefreshPrinterDrivers();
    // Asks, deletes the selected queue with its driver (mode 0) or the
    // selected driver (mode 1), and tells the outcome.
    void DeleteSelected(int mode);

    void lvSystemPrintersSelectItem(int row);
    void lvSystemPrintersClick();
    void lvSystemPrintersDblClick();
    void lblPrinterPortDblClick();
    void btnSetClick();
    void btnAddPortClick();
    void btnCloseClick();
    void mniViewJobsClick();
    void mniSetAsDefaultClick();
    void mniOpenPropertyClick();
    void mniOpenDocumentDefaultsClick();
    void mniPrintTestPageClick();
    void mniDeleteClick();
    void tmrAutoRefreshPrintersTimer();
    void tmrAutoRefreshPortsTimer();

    // Every port the spooler knows, sorted without regard to case: the order
    // of the port list and of the port box. The add-port dialog reads it.
    [[nodiscard]] const std::vector<std::wstring>& SystemPorts() const noexcept { return m_slSystemPorts; }
    [[nodiscard]] int DefaultPrinterRow() const noexcept { return m_iDefaultPrinter; }
    [[nodiscard]] const ui::TPopupMenu& PrinterMenu() const noexcept { return m_pmPrinterOperate; }
    // True while a queue is selected: then the menu opens on the queue list.
    [[nodiscard]] bool PrinterMenuAttached() const noexcept { return m_bPrinterMenuAttached; }
    [[nodiscard]] ui::TComponentUSB* UsbNotifier() const noexcept { return m_USBPort.get(); }

protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void FormCreate() override;
    void DpiChanged() override;
    void FormShow() override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnCommand(int id, int code, HWND control) override;
    void OnNotify(NMHDR* hdr) override;

    // The system's dialog (PRINTACTION_...) for a queue, through the shell.
    virtual void InvokePrinterCommand(UINT action, const std::wstring& printer);

private:
    void LoadColumnTitles();
    void LoadQueueStateImages();
    void ApplyRowClickRule();
    void PrinterChanged(DWORD flags);  // on the watcher's thread
    void TakePrinterChanges();         // on the window's thread
    [[nodiscard]] std::wstring OnlineUsbDescription(const std::wstring& port) const;
    [[nodiscard]] int SelectedRow(const wchar_t* listView) const;
    void SelectRow(const wchar_t* listView, int row);

    TWindowsInfo m_windows;
    TChangeSourceFactory m_changeSource;

    std::recursive_mutex m_cs;  // serialises the rebuilds of the queue list
    std::wstring m_strSelectPrinter;
    std::wstring m_strSelectDriver;
    std::vector<std::pair<std::wstring, std::wstring>> m_slOnlineUSBPort;  // port, description
    std::vector<std::wstring> m_slSystemPorts;
    int m_iViewMode = 0;
    int m_iDefaultPrinter = -1;
    int m_iOnlineUsbPortTag = -1;  // the check box's tag: index of the port its caption names, or -1
    bool m_bPrinterMenuAttached = false;
    bool m_bRebuilding = false;
    bool m_bUsbLibraryReported = false;

    ui::TPopupMenu m_pmPrinterOperate;
    ImageList m_ilLarge, m_ilSmall;
    std::unique_ptr<ui::TComponentUSB> m_USBPort;
    ui::TLazyForm<TFormAddNetPort> m_addNetPort;
    ui::TLazyForm<TFormAddPort> m_addPort;  // designed, never opened
    TInstallMutex m_installLock;  // held while a deletion runs: installs and removals take turns

    // Changes the watcher saw and the window has not taken yet.
    std::mutex m_changesLock;
    std::wstring m_strPendingTrail;
    bool m_bChangesPosted = false;
    // Last, so that it ends before anything it hands over to goes.
    std::unique_ptr<TPrinterChangeWatcher> m_tDetectPrinter;
};
