// Reading picture files and the screen pixel by pixel, to compare what a
// window shows with the picture it draws.
#pragma once
#include <windows.h>

#include <wincodec.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace setuptest {

// The pixels of a row of a picture file, as the system's imaging component reads it.
inline std::vector<COLORREF> PictureRow(const std::wstring& path, UINT row) {
    std::vector<COLORREF> colours;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT w = 0, h = 0;
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                     reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&w, &h)) && row < h) {
        std::vector<BYTE> bits(static_cast<size_t>(w) * 4);
        const WICRect line = {0, static_cast<INT>(row), static_cast<INT>(w), 1};
        if (SUCCEEDED(converter->CopyPixels(&line, w * 4, static_cast<UINT>(bits.size()), bits.data())))
            for (UINT x = 0; x < w; ++x) colours.push_back(RGB(bits[x * 4 + 2], bits[x * 4 + 1], bits[x * 4]));
    }
    for (IUnknown* p : std::initializer_list<IUnknown*>{converter, frame, decoder, factory})
        if (p) p->Release();
    return colours;
}

// What the screen shows at a point.
inline COLORREF ScreenPixel(POINT screen) {
    HDC dc = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(dc, screen.x, screen.y);
    ::ReleaseDC(nullptr, dc);
    return c;
}

}  // namespace setuptest
