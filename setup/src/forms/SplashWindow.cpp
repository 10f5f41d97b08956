// The splash window: painted by itself on a layered window (alpha 221).
#include "forms/SplashWindow.h"

#include "forms/ControlIds.h"
#include "state/AppState.h"
#include "win/Handle.h"

using core::TControlKind;

namespace {

// A timer drives the window: FormCreate loads the pictures and texts and starts it, then each tick
// asks m_steps what comes next, updates m_visible and m_loading, invalidates the touched
// rectangles and sets the next interval. Paint draws everything from that state, so a change needs
// an invalidate to show. Enter, Esc, Space and a double-click on the first picture do not close
// the window; they re-arm the timer with the interval from SpeedUp. The step that says Close ends
// it.
constexpr COLORREF kSkyBlue = RGB(0xA6, 0xCA, 0xF0);
constexpr BYTE kAlpha = 221;
// Design positions: the white panel and the pictures in it.
constexpr RECT kPanel = {1, 125, 620, 218};
// Measured from the panel's left edge: 100 wide at every 120 leaves gaps of 20, and the last
// picture ends at 596 of the panel's 619.
constexpr int kPictureLeft[5] = {16, 136, 256, 376, 496};
constexpr int kPictureTop = 10, kPictureWidth = 100, kPictureHeight = 72;
constexpr RECT kTitle = {8, 30, 612, 71};
constexpr RECT kLoading = {431, 251, 616, 280};

}  // namespace

ui::TFormDesign TfrmWelcome::Design() const {
    return {ui::TFormKind::Layered, L"Welcome", 620, 289, WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW};
}

void TfrmWelcome::CreateControls() {
    // Everything is drawn by the window itself; the parts keep their names.
    for (const wchar_t* name : {L"lblTitle", L"lblLoading", L"pnlBack", L"img1", L"img2", L"img3", L"img4", L"img5"})
        AddComponent(name, TControlKind::Other);
    AddComponent(L"tmrShow", TControlKind::NonVisual);
}

void TfrmWelcome::FormCreate() {
    ::SetLayeredWindowAttributes(Handle(), 0, kAlpha, LWA_ALPHA);
    static const wchar_t* const pictures[5] = {L"BM_SPLASH1", L"BM_SPLASH2", L"BM_SPLASH3", L"BM_SPLASH4", L"BM_SPLASH5"};
    for (int i = 0; i < 5; ++i) m_pictures[i] = ui::LoadBitmapResource(pictures[i], Dpi());
    ::SetTimer(Handle(), TIMER_WELCOME_SHOW, core::TSplashSteps::kFirstInterval, nullptr);

    // Visible before the first tick: the steps reveal pictures from number 2 on, and the
    // double-click works only while this one shows.
    m_visible[0] = true;
    m_title = g_LangOptions.GetOptionString(L"OEMCOmpany", L"MainTitle." + std::to_wstring(g_strInstaller.CompanyIndex), L"");
    m_loading = g_strInstaller.Loading;
}

RECT TfrmWelcome::PictureRect(int index) const {
    // Offsets are added in designed pixels and the edges scaled afterwards. Index 2 gives x = 1 +
    // 256 = 257 and y = 125 + 10 = 135, so the unscaled place is 257, 135 to 357, 207.
    const int x = kPanel.left + kPictureLeft[index], y = kPanel.top + kPictureTop;
    return {Scale(x), Scale(y), Scale(x + kPictureWidth), Scale(y + kPictureHeight)};
}

void TfrmWelcome::InvalidateLoadingText() {
    const RECT r = {Scale(kLoading.left), Scale(kLoading.top), Scale(kLoading.right), Scale(kLoading.bottom)};
    ::InvalidateRect(Handle(), &r, FALSE);
}

void TfrmWelcome::tmrShowTimer() {
    const core::TSplashSteps::TStep step = m_steps.Tick();
    // Must return before the SetTimer at the end, which would start the killed timer again.
    if (step.Close) {
        ::KillTimer(Handle(), TIMER_WELCOME_SHOW);
        Close();
        return;
    }
    // ShowPicture counts from 1 and m_visible from 0, so 3 reveals m_visible[2]. Below 2 nothing
    // is revealed; above 5 would run past the array.
    if (step.ShowPicture >= 2) {
        m_visible[step.ShowPicture - 1] = true;
        const RECT r = PictureRect(step.ShowPicture - 1);
        ::InvalidateRect(Handle(), &r, FALSE);
    }
    // Built anew from the base text, so dots do not pile up: 3 gives the text, a space and three
    // dots. Dots must not be negative, as the cast would turn it into a huge length.
    m_loading = g_strInstaller.Loading + L" " + std::wstring(static_cast<size_t>(step.Dots), L'.');
    InvalidateLoadingText();
    ::SetTimer(Handle(), TIMER_WELCOME_SHOW, static_cast<UINT>(step.NextInterval), nullptr);
}

void TfrmWelcome::OnCommand(int id, int /*code*/, HWND /*control*/) {
    if (id == IDOK || id == IDCANCEL) img1DblClick();
}

void TfrmWelcome::img1DblClick() {
    ::SetTimer(Handle(), TIMER_WELCOME_SHOW, static_cast<UINT>(m_steps.SpeedUp()), nullptr);
}

// Drawn off screen (PaintBuffered), so the growing text never flickers.
void TfrmWelcome::Paint(HDC memory, const RECT& client) {
    win::Brush sky(::CreateSolidBrush(kSkyBlue));
    ::FillRect(memory, &client, sky.get());
    const RECT panel = {Scale(kPanel.left), Scale(kPanel.top), Scale(kPanel.right), Scale(kPanel.bottom)};
    ::FillRect(memory, &panel, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    for (int i = 0; i < 5; ++i)
        if (m_visible[i]) ui::DrawPicture(memory, m_pictures[i], PictureRect(i));

    ::SetBkMode(memory, TRANSPARENT);
    {
        const win::SelectedObject titleFont(memory, Font(35, FW_BOLD));
        ::SetTextColor(memory, m_titleColor);
        // DT_NOPREFIX draws an ampersand in the title as itself; a title wider than 604 designed
        // pixels ends in an ellipsis.
        RECT title = {Scale(kTitle.left), Scale(kTitle.top), Scale(kTitle.right), Scale(kTitle.bottom)};
        ::DrawTextW(memory, m_title.c_str(), -1, &title,
                    DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    const win::SelectedObject loadingFont(memory, Font(16));
    ::SetTextColor(memory, RGB(0, 0, 0));
    RECT loading = {Scale(kLoading.left), Scale(kLoading.top), Scale(kLoading.right), Scale(kLoading.bottom)};
    ::DrawTextW(memory, m_loading.c_str(), -1, &loading, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

LRESULT TfrmWelcome::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT:
        return PaintBuffered([this](HDC dc, const RECT& client) { Paint(dc, client); });
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
    case WM_TIMER:
        if (wp == TIMER_WELCOME_SHOW) tmrShowTimer();
        return 0;
    case WM_LBUTTONDBLCLK: {
        const POINT at = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        const RECT first = PictureRect(0);
        if (m_visible[0] && ::PtInRect(&first, at)) img1DblClick();
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_SPACE) img1DblClick();  // as Enter and Esc do
        return 0;
    case WM_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
        // TRUE ends the handling here, so the default does not put the class cursor back.
        return TRUE;
    default:
        return TForm::OnMessage(msg, wp, lp);
    }
}
