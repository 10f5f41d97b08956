// The add-port dialog: a choice between a TCP/IP port and a local file port.
// Designed, never opened.
#pragma once
#include "ui/Forms.h"

class TFormAddPort : public ui::TForm {
public:
    void rgPortTypeClick();
    void medtIPChange();
    void btnOpenFileClick();
    void btnCloseClick();

protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void OnCommand(int id, int code, HWND control) override;
};
