// The notice window: the maker's safety and service notice. Nothing in the
// program shows it; it is made only if something asks for it.
#pragma once
#include "ui/Forms.h"

class TFormTemp : public ui::TForm {
protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void FormCreate() override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    COLORREF m_urlColor = RGB(0, 0, 0);
};
