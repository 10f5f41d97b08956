// A small window layer over raw Win32: a form owns its components by name
// and kind, so captions can be loaded by component name.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/InstallInfos.h"
#include "core/LangStrings.h"

namespace ui {

using core::TControlKind;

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

class TForm : public core::ICaptionTarget {
public:
    TForm() = default;
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const noexcept { return m_hwnd; }
    HWND Control(const std::wstring& name) const;
    std::wstring Hint(const std::wstring& name) const;
    std::wstring Text(HWND control) const;
    // Designed pixels to device pixels for the screen's DPI.
    int Scale(int designed) const noexcept { return MulDiv(designed, m_dpi, 96); }
    bool IsMainForm() const noexcept;

    // core::ICaptionTarget
    void SetTitle(const std::wstring& title) override;
    size_t ComponentCount() const override { return m_components.size(); }
    std::wstring ComponentName(size_t i) const override { return m_components[i].name; }
    TControlKind ComponentKind(size_t i) const override { return m_components[i].kind; }
    void SetCaption(size_t i, const std::wstring& text) override;
    void SetHint(size_t i, const std::wstring& text) override { m_components[i].hint = text; }
    void SetTabVisible(size_t i, bool visible) override;

protected:
    // Creates the top-level window (hidden) with a client area of the
    // designed size, centred on the screen. The first form created is the
    // program's main form: closing it ends the message loop.
    bool CreateForm(const wchar_t* title, int clientWidth, int clientHeight, DWORD style, HWND owner = nullptr);
    HWND AddControl(const TControlSpec& control);
    // Runs the rest of a create handler; an error there is shown in an error
    // box and skips the rest of the handler, but the window stays and is used.
    template <typename Handler>
    void RunCreateHandler(Handler&& handler) {
        try {
            handler();
        } catch (const core::EUserError& e) {
            ShowError(e.Message());
        } catch (const std::exception&) {
            ShowError(L"The window could not be prepared completely.");
        }
    }
    void ShowError(const std::wstring& text) const;
    void AddComponent(const wchar_t* name, TControlKind kind);  // timers, menus, image lists

    virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    virtual void OnCommand(int /*id*/, int /*code*/, HWND /*control*/) {}
    virtual void OnNotify(NMHDR* /*hdr*/) {}

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;

    struct TComponent {
        std::wstring name;
        TControlKind kind;
        HWND hwnd;
        std::wstring hint;
    };
    std::vector<TComponent> m_components;
    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
    int m_dpi = 96;
};

// Runs the message loop until the main form is closed.
int RunMessageLoop();

}  // namespace ui
