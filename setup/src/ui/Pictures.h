// Pictures of the windows: bitmap resources of the program, and picture
// files in any format the Windows Imaging Component reads.
#pragma once
#include <windows.h>

#include <string>

#include "win/Handle.h"

namespace ui {

struct TPicture {
    win::Bitmap bitmap;  // empty: no picture
    int width = 0;
    int height = 0;
    bool alpha = false;  // 32 bits with premultiplied alpha

    explicit operator bool() const noexcept { return bitmap.valid(); }
};

// A bitmap resource of this program; empty when there is none of that name.
TPicture LoadBitmapResource(const wchar_t* name);

// A picture file (bitmap, icon, JPEG, GIF, PNG, TIFF, ...) through the
// Windows Imaging Component, as 32-bit premultiplied pixels; empty when it
// cannot be read, or when a side exceeds 8192 pixels.
TPicture LoadPictureFile(const std::wstring& path);

// Draws the picture at its own size at x, y; with alpha it is blended over what is there.
void DrawPicture(HDC dc, const TPicture& picture, int x, int y);
// Draws it stretched into the rectangle.
void DrawPicture(HDC dc, const TPicture& picture, const RECT& into);

}  // namespace ui
