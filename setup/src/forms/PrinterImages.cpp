// The pictures of the manager's queue list: a printer, with a tick for the
// default queue, a cable for a network queue and a red bar when offline.
#include "forms/PrinterImages.h"

#include <algorithm>
#include <cmath>

#include "ui/Forms.h"
#include "win/Handle.h"
#include "win/Text.h"

namespace {

// Draws the queue pictures side by side on one wide bitmap and cuts it into an image list.
// MakeQueueStateImages fills the strip with this mask colour, then gives each picture a TPainter
// that turns sixteenths of a picture into pixels of its own slot. DrawQueueState reads the state
// from the index and lays the shapes over one another. What keeps the mask colour becomes
// transparent, so no shape may be drawn in it.
constexpr COLORREF kMask = RGB(255, 0, 255);

class TPainter {
public:
    // At 32 pixels a sixteenth is 2 pixels; picture 3 then has left = 96, and X(4.5) gives 96 + 9
    // = 105.
    TPainter(HDC dc, int left, int size) : m_dc(dc), m_left(left), m_unit(size / 16.0) {}

    // Coordinates in sixteenths of the picture.
    int X(double u) const { return m_left + static_cast<int>(std::lround(u * m_unit)); }
    int Y(double u) const { return static_cast<int>(std::lround(u * m_unit)); }

    void Box(double l, double t, double r, double b, COLORREF fill, COLORREF line) {
        win::Brush brush(::CreateSolidBrush(fill));
        win::GdiObject pen(::CreatePen(PS_SOLID, 1, line));
        // Declared after the brush and the pen, so these are deselected before they are deleted:
        // GDI does not delete an object that is still selected.
        const win::SelectedObject useBrush(m_dc, brush.get()), usePen(m_dc, pen.get());
        ::Rectangle(m_dc, X(l), Y(t), X(r), Y(b));
    }
    void Disc(double cx, double cy, double radius, COLORREF fill) {
        win::Brush brush(::CreateSolidBrush(fill));
        win::GdiObject pen(::CreatePen(PS_SOLID, 1, fill));
        const win::SelectedObject useBrush(m_dc, brush.get()), usePen(m_dc, pen.get());
        ::Ellipse(m_dc, X(cx - radius), Y(cy - radius), X(cx + radius), Y(cy + radius));
    }
    void Line(std::initializer_list<POINT> sixteenths, double width, COLORREF colour) {
        win::GdiObject pen(::CreatePen(PS_SOLID, std::max(1, static_cast<int>(std::lround(width * m_unit))), colour));
        const win::SelectedObject usePen(m_dc, pen.get());
        bool first = true;
        for (const POINT& p : sixteenths) {
            // POINT holds whole numbers only, so halving lets a line start at 9.5 (given as 19).
            const int x = X(p.x / 2.0), y = Y(p.y / 2.0);  // points are given in half sixteenths
            if (first)
                ::MoveToEx(m_dc, x, y, nullptr);
            else
                ::LineTo(m_dc, x, y);
            first = false;
        }
    }

private:
    HDC m_dc;
    int m_left;
    double m_unit;
};

void DrawQueueState(TPainter& p, int index) {
    // Index 8 is 5 + 3: offline, with both the default and the network bit set. Index 5 leaves
    // state 0, a plain local queue.
    const bool offline = index >= kQueueImageOffline;
    const int state = offline ? index - kQueueImageOffline : index;
    const bool isDefault = state & kQueueImageDefault, network = state & kQueueImageNetwork;
    const COLORREF outline = RGB(60, 64, 72), paper = RGB(255, 255, 255);
    const COLORREF body = offline ? RGB(170, 176, 184) : RGB(74, 96, 122);

    p.Box(4.5, 1, 11.5, 6.5, paper, outline);    // paper waiting at the back
    p.Box(1, 5.5, 15, 12, body, outline);        // the printer
    p.Box(4, 9.5, 12, 14.5, paper, outline);     // the printed sheet in front
    if (network) p.Line({{0, 30}, {32, 30}}, 1.5, RGB(30, 110, 220));
    // The tick lies over the right end of the cable, so it comes after it; the offline mark stays
    // above row 7 and the tick below row 8, so both can show.
    if (isDefault) {
        p.Disc(12, 12, 4, RGB(30, 150, 60));
        p.Line({{19, 24}, {23, 28}, {29, 20}}, 1.3, paper);
    }
    if (offline) {
        p.Disc(12.5, 3.5, 3.5, RGB(210, 40, 40));
        p.Line({{20, 7}, {30, 7}}, 1.3, paper);
    }
}

}  // namespace

ImageList MakeQueueStateImages(int pixels) {
    ImageList images(::ImageList_Create(pixels, pixels, ILC_COLOR24 | ILC_MASK, kQueueImageCount, 0));
    win::Bitmap strip;
    win::MemoryDC dc;
    {
        const win::WindowDC screen(nullptr);
        dc.reset(screen ? ::CreateCompatibleDC(screen.get()) : nullptr);
        // Made from the screen's DC, not the memory DC: a new memory DC holds a monochrome bitmap,
        // and a bitmap compatible with it would have no colours.
        strip.reset(screen ? ::CreateCompatibleBitmap(screen.get(), pixels * kQueueImageCount, pixels) : nullptr);
    }
    if (!images || !dc || !strip) {
        const DWORD e = ::GetLastError();
        throw ui::ECreateError(L"The pictures of the printer list could not be made:\r\n" + win::systemErrorText(e));
    }
    {
        // The strip is drawn while selected, and handed on once it is not.
        const win::SelectedObject drawing(dc.get(), strip.get());
        const RECT all = {0, 0, pixels * kQueueImageCount, pixels};
        win::Brush mask(::CreateSolidBrush(kMask));
        ::FillRect(dc.get(), &all, mask.get());
        for (int i = 0; i < kQueueImageCount; ++i) {
            // The slot keeps the mask colour and so becomes an empty picture; it still takes its
            // place, which keeps the offline pictures at 5 to 8.
            if (i == kQueueImageOffline - 1) continue;  // index 4 has no picture
            TPainter painter(dc.get(), i * pixels, pixels);
            DrawQueueState(painter, i);
        }
    }
    ::ImageList_AddMasked(images.get(), strip.get(), kMask);
    return images;
}
