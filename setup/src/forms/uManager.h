// The printer and port manager window.
#pragma once
#include "Forms.h"

class TFormManager : public ui::TForm {
public:
    bool Create();
    void FormCreate();
    // Shows the manager with `owner` disabled until it is closed.
    void ShowModalOver(HWND owner);
    void btnCloseClick();

protected:
    void OnCommand(int id, int code, HWND control) override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    HWND m_hModalOwner = nullptr;
};
