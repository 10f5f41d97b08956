// The installer's main window: the install entries and the way to the manager.
#pragma once
#include "Forms.h"

class TFormManager;

class TFormMain : public ui::TForm {
public:
    bool Create(TFormManager* manager);
    void FormCreate();
    void lvPrintersSelectItem();
    void btnExitClick();
    void btnPrinterManagerClick();

protected:
    void OnCommand(int id, int code, HWND control) override;
    void OnNotify(NMHDR* hdr) override;

private:
    TFormManager* m_manager = nullptr;
};
