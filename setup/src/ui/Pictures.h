// Pictures of the windows: bitmap resources of the program, and picture
// files: PNG read by the program, any other format the Windows Imaging
// Component reads through it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "win/Handle.h"

namespace ui {

struct TPicture {
    win::Bitmap bitmap;  // empty: no picture
    int width = 0;       // pixels
    int height = 0;
    bool alpha = false;  // 32 bits with premultiplied alpha
    int scale = 100;     // the size it is drawn at, in percent of its designed size

    explicit operator bool() const noexcept { return bitmap.valid(); }
    // Its size in designed (96 DPI) pixels.
    [[nodiscard]] int DesignedWidth() const noexcept { return MulDiv(width, 100, scale); }
    [[nodiscard]] int DesignedHeight() const noexcept { return MulDiv(height, 100, scale); }
};

// Pictures may be drawn at 100, 150 and 200 percent of their designed size;
// for a DPI the smallest of these at least as large as the DPI asks (drawn
// smaller rather than larger), else 200.
int PictureScaleFor(int dpi);

// A bitmap resource of this program, drawn for the DPI: "<name>_150" or
// "<name>_200" where the program has it, else "<name>"; empty when there is
// none of that name.
TPicture LoadBitmapResource(const wchar_t* name, int dpi = 96);

// A picture file (PNG, read here; bitmap, icon, JPEG, GIF, TIFF, ... through
// the Windows Imaging Component), as 32-bit premultiplied pixels; empty when
// it cannot be read, or when a side exceeds 8192 pixels. For a DPI above 96 the
// file drawn at that scale beside it is taken where there is one:
// "Name@1.5x.png" or "Name@2x.png" for "Name.png".
TPicture LoadPictureFile(const std::wstring& path, int dpi = 96);
// Starts reading these picture files for the DPI on a thread of their own,
// for a window about to be made: LoadPictureFile takes each from there
// (waiting for it), the same picture it would read itself. PNG files are
// read ahead; any other is left to LoadPictureFile.
void PreloadPictureFiles(const std::vector<std::wstring>& paths, int dpi);

// Draws the picture at its own size at x, y; with alpha it is blended over what is there.
void DrawPicture(HDC dc, const TPicture& picture, int x, int y);
// Draws it stretched into the rectangle.
void DrawPicture(HDC dc, const TPicture& picture, const RECT& into);

}  // namespace ui
