// The notice window. The service number and web address are the maker's package data.
#include "forms/NoticeWindow.h"

#include "forms/ControlIds.h"

using core::TControlKind;

// Lays out a dialog with a heading, the notice text, a service line and a web address, all static
// labels. The controls are made first and given their fonts afterwards, since each is looked up by
// its name. The address gets a colour of its own whenever it is painted, from a field that
// FormCreate sets.
ui::TFormDesign TFormTemp::Design() const {
    return {ui::TFormKind::Dialog, L"FormTemp", 711, 498, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU};
}

void TFormTemp::CreateControls() {
    const ui::TControlSpec controls[] = {
        {L"lblNoticeTitle", TControlKind::Label, L"STATIC", L"温馨提示", WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 20, 20,
         671, 30, IDC_TEMP_LBL_NOTICE_TITLE},
        {L"lblNotice", TControlKind::Label, L"STATIC",
         L"1．安装和使用打印机之前，请先阅读快速应用指南或用户手册。\r\n\r\n"
         L"2．请使用符合国家标准的带接地的三芯电源插座为打印机供电。\r\n\r\n"
         L"3．连接接口电缆前，请先关闭打印机和计算机的电源；连接好后再打开两者的电源，然后安装驱动程序。\r\n\r\n"
         L"4．遇到用户手册无法解决的故障时，请拨打服务热线或发邮件至客户服务邮箱。\r\n\r\n"
         L"5．请使用原厂耗材；使用其他耗材造成的损坏不在保修范围之内。",
         WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 40, 70, 631, 300, IDC_TEMP_LBL_NOTICE},
        {L"lblTel", TControlKind::Label, L"STATIC", L"服务热线：400-000-0000    客户服务邮箱：service@orvandel.example",
         WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 40, 400, 631, 22, IDC_TEMP_LBL_TEL},
        {L"lblURL", TControlKind::Label, L"STATIC", L"www.orvandel.example", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 40,
         430, 631, 22, IDC_TEMP_LBL_URL},
    };
    for (const auto& c : controls) AddControl(c);
    ::SendMessageW(Control(L"lblNoticeTitle"), WM_SETFONT, reinterpret_cast<WPARAM>(Font(21)), FALSE);
    for (const wchar_t* name : {L"lblNotice", L"lblTel", L"lblURL"})
        ::SendMessageW(Control(name), WM_SETFONT, reinterpret_cast<WPARAM>(Font(15)), FALSE);
}

// A COLORREF keeps red in its lowest byte, so 7674799 is red 175, green 27 and blue 117.
void TFormTemp::FormCreate() { m_urlColor = 7674799; }

LRESULT TFormTemp::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lp) == Control(L"lblURL")) {
        // The base goes first because it supplies the background brush; the text colour is set
        // after it, so that a colour set there does not win.
        const LRESULT brush = TForm::OnMessage(msg, wp, lp);
        ::SetTextColor(reinterpret_cast<HDC>(wp), m_urlColor);
        return brush;
    }
    return TForm::OnMessage(msg, wp, lp);
}
