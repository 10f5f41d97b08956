// The splash window of the maker's own brand: the welcome title and five
// pictures revealed one by one with a growing row of dots, then it closes
// itself. Made, shown modally and freed by the main window.
#pragma once
#include "core/SplashSteps.h"
#include "ui/Forms.h"
#include "ui/Pictures.h"

class TfrmWelcome : public ui::TForm {
public:
    // The title's colour (a COLORREF), set by the window that shows the splash.
    void SetTitleColor(COLORREF color) { m_titleColor = color; }

    void tmrShowTimer();
    void img1DblClick();

protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void FormCreate() override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    // Enter and Esc (through the dialog keys) hurry it as the double-click does.
    void OnCommand(int id, int code, HWND control) override;

private:
    void Paint(HDC dc, const RECT& client);
    RECT PictureRect(int index) const;  // index 0..4: img1..img5
    void InvalidateLoadingText();

    core::TSplashSteps m_steps;
    std::wstring m_title = L"Welcome to use";  // design texts until the create handler sets them
    std::wstring m_loading = L"Loading";
    bool m_visible[5] = {};
    ui::TPicture m_pictures[5];
    COLORREF m_titleColor = RGB(0x80, 0x00, 0x80);
};
