// The installer's windows. This one: the classic main window, with the
// install entries and the way to the manager.
#pragma once
#include "Forms.h"

class TFormManager;

class TFormMain : public ui::TForm {
public:
    // The manager is made when the user first asks for it.
    explicit TFormMain(ui::TLazyForm<TFormManager>& manager) : m_manager(manager) {}

    void lvPrintersSelectItem();
    void btnExitClick();
    void btnPrinterManagerClick();

protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void FormCreate() override;
    void OnCommand(int id, int code, HWND control) override;
    void OnNotify(NMHDR* hdr) override;

private:
    ui::TLazyForm<TFormManager>& m_manager;
};
