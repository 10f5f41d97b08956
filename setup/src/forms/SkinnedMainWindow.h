// The skinned main window: a borderless window drawn from pictures and
// shaped by its see-through colour. It installs install entry 0 through the
// progress window and its install thread, opens the manager, and opens up
// to four links of the entry. Each picture button is a real button control
// underneath (drawn by the window): Tab reaches it, Enter and Space press it,
// its focus shows as its hover picture, and a screen reader reads its name.
#pragma once
#include <string>
#include <vector>

#include "forms/InstallProgressWindow.h"
#include "system/InstallMutex.h"
#include "ui/Forms.h"
#include "ui/Pictures.h"

class TFormManager;

class TFormMainV2 : public ui::TForm {
public:
    // Pixels of exactly this colour are see-through: they give the window its shape.
    static constexpr COLORREF kTransparentColor = RGB(178, 28, 118);  // 7740594

    explicit TFormMainV2(ui::TLazyForm<TFormManager>& manager);

    // Starts reading the pictures the window opens with (for the screen's
    // scale), so that they are read while the window is made.
    static void PreloadOpeningPictures();

    void FormShow();
    void Image0Click();
    void Image1Click();
    void ImageLinkClick(int tag);  // Image2Click ... Image5Click
    void imgBackGrandMouseDown(int x, int y);
    void imgMinClick();
    void imgCloseClick();

    void StartDriverInstall();
    void OpenButtonLink(const std::wstring& link);

protected:
    ui::TFormDesign Design() const override;
    void CreateControls() override;
    void FormCreate() override;
    void DpiChanged() override;
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnCommand(int id, int code, HWND control) override;
    void OnControlMouse(HWND control, UINT msg) override;

private:
    // One picture of the window: where it stands (designed pixels), how its
    // picture fills that place, and the picture itself.
    enum class TFit { Natural, AutoSize, Stretch };
    struct TImage {
        const wchar_t* name;
        int tag;      // image buttons: the number in their picture files' names
        RECT bounds;  // designed pixels
        TFit fit;
        bool button;  // has a hand cursor, a hover picture and a click
        bool visible = true;
        ui::TPicture picture;    // empty: the design-time picture is drawn
        std::wstring file;       // the picture\'s file, drawn again at a new scale
        HWND control = nullptr;  // the button control of an image button
    };

    TImage& Image(const wchar_t* name);
    TImage* ButtonOf(HWND control);
    void SetVisible(TImage& image, bool visible);
    // The name of an image button for screen readers, in the user's language.
    static std::wstring ButtonName(const TImage& image, const core::TRInstallInfo& entry);
    // The topmost visible button under a point of the client area, or null.
    TImage* ButtonAt(POINT at);
    RECT PlaceOf(const TImage& image) const;
    void Invalidate(const TImage& image);

    // A picture the window opens with; without a required one the window is not whole.
    struct TOpeningPicture {
        const wchar_t* image;
        std::wstring file;
        bool required;
    };
    static std::vector<TOpeningPicture> OpeningPictures();
    // Loads a picture file into the image; raises an error when it cannot be read.
    void LoadImage(TImage& image, const std::wstring& file);
    // Loads it when it can be read; otherwise the image keeps its picture.
    bool TryLoadImage(TImage& image, const std::wstring& file);
    void ShowButtonNormalImage(TImage& image);
    void ShowButtonHoverImage(TImage& image);
    // The hover pictures while the mouse is over the button or it has the
    // keyboard's focus (while the window shows focus), else the normal ones.
    void ShowButtonState(TImage& image);
    [[nodiscard]] bool Lit(const TImage& image) const;
    void ButtonClick(TImage& image);
    void DrawButton(const DRAWITEMSTRUCT& item);

    void Paint(HDC dc);
    void DrawDesignTimePicture(HDC dc, const TImage& image, const RECT& place) const;

    ui::TLazyForm<TFormManager>& m_manager;
    ui::TLazyForm<TFormInstalling> m_installing;
    std::vector<TImage> m_images;
    TImage* m_hover = nullptr;      // the button the mouse is over
    bool m_installRunning = false;  // from the install's first question to its end: the window stays
    TInstallMutex m_installLock;    // held while this window installs
};
