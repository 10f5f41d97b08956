// The searching window: a notice shown modally while an entry that asks for
// an online check (ForceOnlineCheck) is installed; closing it lets the
// install go on. It has no handlers of its own.
#pragma once
#include "ui/Forms.h"

class TFormSearching : public ui::TForm {
protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnCommand(int id, int code, HWND control) override;
};
