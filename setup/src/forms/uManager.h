// The printer and port manager window: shown modally by the main window, or
// the main window itself in manager mode.
#pragma once
#include "Forms.h"

class TFormManager : public ui::TForm {
public:
    void btnCloseClick();

protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void FormCreate() override;
    void OnCommand(int id, int code, HWND control) override;
};
