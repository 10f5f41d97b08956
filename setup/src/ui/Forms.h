// The window layer: forms over raw Win32 and common controls. A form owns
// its controls by name and kind (so captions load by control name), each
// kind of form has a window class of its own, every handler runs behind one
// error boundary (the window procedure), and a form can run modally.
//
// A window of the program derives from TForm: Design() names its kind, title
// and size, CreateControls() adds its controls, FormCreate() is its create
// handler, FormShow() its show handler, OnCommand/OnNotify/OnMessage call its handlers (the bridge's
// result messages and the private ones of Messages.h arrive in OnMessage).
// The program makes its main window at start and hands it to
// Application().Run; every other window is a TLazyForm, made at first use.
// Worker threads reach a window only through Invoke and Post.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LangStrings.h"
#include "core/UserError.h"
#include "win/Handle.h"

namespace ui {

using core::TControlKind;

// A window or control the system refused to create. For the windows made at
// start-up it ends the program with an error box; for a window made when
// first needed it is shown like any error of a handler.
class ECreateError : public core::EUserError {
public:
    using core::EUserError::EUserError;
};

// Kinds of top-level window; each has a window class of its own.
enum class TFormKind {
    Dialog,      // caption and fixed frame: the main windows and the dialogs
    Borderless,  // neither caption nor frame: the progress window
    Layered,     // painted by the form itself, with alpha or a transparent colour: splash, skinned main window
};

// What a form's window is made with. Sizes are designed (96 DPI) pixels;
// the window is centred on the screen.
struct TFormDesign {
    TFormKind kind = TFormKind::Dialog;
    const wchar_t* title = L"";
    int clientWidth = 0;
    int clientHeight = 0;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    DWORD exStyle = 0;  // WS_EX_LAYERED is added for TFormKind::Layered
};

// One child control: window class, design-time text, style and position in
// designed (96 DPI) pixels.
struct TControlSpec {
    const wchar_t* name;
    TControlKind kind;
    const wchar_t* className;
    const wchar_t* text;
    DWORD style;
    int x, y, w, h;
    int id;
    DWORD exStyle = 0;
};

// Results of ShowModal.
enum TModalResult : int { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrYes = IDYES, mrNo = IDNO };

class TForm : public core::ICaptionTarget {
public:
    TForm() = default;
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // Creates the window (hidden), then its controls, then runs its create
    // handler inside the window procedure. Throws ECreateError when the
    // system refuses the window or a control. An error raised by the create
    // handler is shown; the rest of the handler is skipped and the window is
    // still used.
    void Create();
    [[nodiscard]] bool Created() const noexcept { return m_hwnd != nullptr; }
    [[nodiscard]] HWND Handle() const noexcept { return m_hwnd; }

    void Show(int showCommand = SW_SHOW);
    void Hide();
    [[nodiscard]] bool Visible() const;
    // Closes the form as its close box does: the main form ends the program,
    // a modal form ends its modal loop with mrCancel, any other form hides.
    void Close();
    // Moves the window so that it is centred over another one.
    void CenterOver(HWND other);

    // Shows the form modally and returns its modal result: the window that
    // was active (else the main form) is disabled and this thread runs the
    // messages until the form sets a result or is closed (mrCancel).
    int ShowModal();
    // Ends ShowModal with this result (not mrNone).
    void SetModalResult(int result);
    [[nodiscard]] bool Modal() const noexcept { return m_inModalLoop; }

    // Runs `fn` on the form's thread and waits until it has run; on the
    // form's own thread it runs at once. For worker threads, which never
    // touch a window themselves. An error `fn` raises is shown at the form's
    // error boundary. False when the form has no window (nothing ran).
    bool Invoke(const std::function<void()>& fn);
    // Queues `fn` to run on the form's thread and returns at once; the form
    // frees it. False (and `fn` dropped) when the form has no window.
    bool Post(std::function<void()> fn);
    // The same for a thread that holds only the form's window handle (a
    // thread that may outlive the form object); false when the window is gone.
    static bool PostTo(HWND form, std::function<void()> fn);

    [[nodiscard]] HWND Control(const std::wstring& name) const;
    [[nodiscard]] std::wstring Hint(const std::wstring& name) const;
    // Sets a component's hint; a control that shows its hint shows the new one.
    void SetHint(const std::wstring& name, const std::wstring& hint);
    // Whether a control shows its hint as a tooltip while the mouse rests on it.
    void SetShowHint(const std::wstring& name, bool show);
    [[nodiscard]] bool ShowsHint(const std::wstring& name) const;
    [[nodiscard]] static std::wstring Text(HWND control);
    // Designed pixels to device pixels for the window's DPI.
    [[nodiscard]] int Scale(int designed) const noexcept { return MulDiv(designed, m_dpi, 96); }
    [[nodiscard]] int Dpi() const noexcept { return m_dpi; }
    // A Tahoma font of the designed pixel height, made once and owned by the form.
    HFONT Font(int pixels, int weight = FW_NORMAL);

    // core::ICaptionTarget
    void SetTitle(const std::wstring& title) override;
    size_t ComponentCount() const override { return m_components.size(); }
    std::wstring ComponentName(size_t i) const override { return m_components[i].name; }
    TControlKind ComponentKind(size_t i) const override { return m_components[i].kind; }
    void SetCaption(size_t i, const std::wstring& text) override;
    void SetHint(size_t i, const std::wstring& text) override { m_components[i].hint = text; }
    void SetTabVisible(size_t i, bool visible) override;

protected:
    // The form's window: kind, title, size, styles.
    virtual TFormDesign Design() const = 0;
    // Adds the designed controls with AddControl and AddComponent.
    virtual void CreateControls() {}
    // The create handler: runs once the window and its controls exist.
    virtual void FormCreate() {}
    // The show handler: runs each time the window is about to be shown.
    virtual void FormShow() {}
    // The window's DPI has changed (WM_DPICHANGED): the controls have their
    // new places and fonts; the form sizes what it fitted to texts or
    // pictures, and loads its pictures at the new size.
    virtual void DpiChanged() {}

    // Answers WM_PAINT for a form that draws every pixel of its client area
    // itself: `draw` paints into an off-screen copy of the client area,
    // which is then shown at once, so nothing flickers.
    LRESULT PaintBuffered(const std::function<void(HDC dc, const RECT& client)>& draw);

    // Creates a child control in the base font; throws ECreateError when
    // the system refuses it.
    HWND AddControl(const TControlSpec& control);
    // Timers, menus, image lists; and panels that are only drawn (no window of their own).
    void AddComponent(const wchar_t* name, TControlKind kind);
    // The control's mouse movements and its leaving arrive in OnControlMouse
    // (WM_MOUSEMOVE, WM_MOUSELEAVE), behind the form's error boundary.
    void TrackMouse(HWND control);

    // Message handling; an error any of them raises reaches the error
    // boundary in the window procedure.
    virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    virtual void OnCommand(int /*id*/, int /*code*/, HWND /*control*/) {}
    virtual void OnNotify(NMHDR* /*hdr*/) {}
    virtual void OnControlMouse(HWND /*control*/, UINT /*msg*/) {}

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
    static LRESULT CALLBACK MouseSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                              DWORD_PTR form) noexcept;
    void DropPostedWork() noexcept;
    // Scales the window, its controls and its fonts from the current DPI to `dpi`.
    void Rescale(int dpi, const RECT* suggested);

    struct TComponent {
        std::wstring name;
        TControlKind kind;
        HWND hwnd;
        std::wstring hint;
        bool showHint = false;
    };
    TComponent* Find(const std::wstring& name);
    void UpdateTooltip(TComponent& c);
    struct TOwnedFont {
        int pixels;
        int weight;
        win::Font font;
    };
    std::vector<TComponent> m_components;
    std::vector<TOwnedFont> m_fonts;
    HWND m_hwnd = nullptr;
    HWND m_tooltip = nullptr;  // made when a control first shows its hint; owned by the window
    int m_dpi = 96;
    bool m_inModalLoop = false;
    int m_modalResult = mrNone;
};

// The DPI of the screen as the system gives it to a window made now.
int ScreenDpi();

// The program's application object: its main form, its standard error box
// and its message loop.
class TApplication {
public:
    // The caption of the standard error box ("Error" until one is set).
    void SetErrorTitle(std::wstring title) { m_errorTitle = std::move(title); }
    // Where errors go instead of the box: a run with nobody to answer a box
    // logs them (an empty function brings the box back).
    void SetErrorDisplay(std::function<void(HWND owner, const std::wstring& text)> display) {
        m_errorDisplay = std::move(display);
    }
    // The standard error box, owned by `owner` (may be null), or the display set instead.
    void ShowError(HWND owner, const std::wstring& text) const;

    // Makes `main` the main form, shows it and runs the message loop until
    // the main form is destroyed (closing it does that). Other forms never
    // end the program. Returns the exit code of the loop.
    int Run(TForm& main, int showCommand);
    [[nodiscard]] TForm* MainForm() const noexcept { return m_mainForm; }

private:
    std::wstring m_errorTitle = L"Error";
    std::function<void(HWND, const std::wstring&)> m_errorDisplay;
    TForm* m_mainForm = nullptr;
};

TApplication& Application();

// The size of a text in one line, drawn in the window's context with the
// font (null: the window's own font).
SIZE MeasureText(HWND window, HFONT font, const std::wstring& text);

// Draws through an off-screen copy of `area` of `dc` (in its coordinates)
// and then shows the copy at once, so nothing flickers.
void DrawBuffered(HDC dc, const RECT& area, const std::function<void(HDC dc)>& draw);

// Draws the control without the visual style, so that the colours its
// window sets (WM_CTLCOLOR...) are used; a group box's caption, say.
void UseClassicLook(HWND control) noexcept;

// Shows the error being handled in the standard error box, owned by `owner`:
// the program's one way of reporting an error raised in a handler. Call it
// only inside a catch block; nothing unwinds from it.
void ShowCurrentError(HWND owner) noexcept;

// The error boundary of every window procedure of the program: runs the
// message's handler; whatever it raises is shown (ShowCurrentError, over
// `errorOwner`, else the window itself) and goes no further, and the message
// then gets its default answer (a close request stays unanswered instead of
// destroying the window).
template <typename Handler>
LRESULT GuardedMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, Handler&& handler,
                       HWND errorOwner = nullptr) noexcept {
    try {
        return handler();
    } catch (...) {
        ShowCurrentError(errorOwner ? errorOwner : hwnd);
    }
    return msg == WM_CLOSE ? 0 : ::DefWindowProcW(hwnd, msg, wp, lp);
}

// Takes and dispatches one message of this thread's queue the way every
// loop of the program does (dialog keys first); false at WM_QUIT, whose exit
// code is then in `msg.wParam`.
bool PumpMessage(MSG& msg);
// Hands one message taken from the queue on as every loop of the program does.
void DispatchThreadMessage(MSG& msg);

// A form made when it is first needed and kept until the program ends:
// windows that are not shown at start cost nothing at start.
template <typename TFormT>
class TLazyForm {
public:
    using Factory = std::function<std::unique_ptr<TFormT>()>;
    explicit TLazyForm(Factory make) : m_make(std::move(make)) {}

    // The form, created now if it was not yet; throws ECreateError when it cannot be.
    TFormT& Get() {
        if (!m_form) {
            std::unique_ptr<TFormT> form = m_make();
            form->Create();
            m_form = std::move(form);
        }
        return *m_form;
    }
    [[nodiscard]] TFormT* IfCreated() const noexcept { return m_form.get(); }

private:
    Factory m_make;
    std::unique_ptr<TFormT> m_form;
};

}  // namespace ui
