// Loading and drawing the windows' pictures. The imaging component is
// reached through COM, bound at first use: the program does not load it at
// start, and only a picture file needs it.
#include "ui/Pictures.h"

#include <wincodec.h>

#include "win/Handle.h"
#include "win/Process.h"

namespace ui {
namespace {

constexpr UINT kMaxSide = 8192;

using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoCreateInstanceFn = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

struct TComCalls {
    win::Library com = win::LoadSystemLibrary(L"ole32.dll");
    CoInitializeExFn coInitializeEx = com ? win::GetProc<CoInitializeExFn>(com.get(), "CoInitializeEx") : nullptr;
    CoCreateInstanceFn coCreateInstance =
        com ? win::GetProc<CoCreateInstanceFn>(com.get(), "CoCreateInstance") : nullptr;
};

const TComCalls& ComCalls() {
    static const TComCalls calls;
    return calls;
}

// A top-down 32-bit section of the size, its pixels in `bits`.
win::Bitmap MakeSection(UINT width, UINT height, void** bits) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = static_cast<LONG>(width);
    bi.bmiHeader.biHeight = -static_cast<LONG>(height);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return win::Bitmap(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0));
}

}  // namespace

int PictureScaleFor(int dpi) {
    for (const int scale : {100, 150})
        if (dpi * 100 <= scale * 96) return scale;
    return 200;
}

TPicture LoadBitmapResource(const wchar_t* name, int dpi) {
    const auto load = [](const std::wstring& resource, int scale) {
        TPicture picture;
        picture.bitmap.reset(static_cast<HBITMAP>(
            ::LoadImageW(::GetModuleHandleW(nullptr), resource.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        BITMAP bm = {};
        if (!picture.bitmap || !::GetObjectW(picture.bitmap.get(), sizeof(bm), &bm)) return TPicture{};
        picture.width = bm.bmWidth;
        picture.height = bm.bmHeight;
        picture.scale = scale;
        return picture;
    };
    // A resource identifier (a number) has no drawings at other scales.
    const int scale = IS_INTRESOURCE(name) ? 100 : PictureScaleFor(dpi);
    if (scale != 100) {
        if (TPicture scaled = load(std::wstring(name) + L"_" + std::to_wstring(scale), scale)) return scaled;
    }
    return IS_INTRESOURCE(name) ? load(name, 100) : load(std::wstring(name), 100);
}

namespace {

TPicture DecodePictureFile(const std::wstring& path);

// "Name.png" drawn at 150 %: "Name@1.5x.png"; at 200 %: "Name@2x.png".
std::wstring ScaledFileName(const std::wstring& path, int scale) {
    const size_t slash = path.find_last_of(L"\\/");
    const size_t dot = path.find_last_of(L'.');
    const size_t at = dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? path.size() : dot;
    return path.substr(0, at) + (scale == 150 ? L"@1.5x" : L"@2x") + path.substr(at);
}

}  // namespace

TPicture LoadPictureFile(const std::wstring& path, int dpi) {
    const int scale = PictureScaleFor(dpi);
    if (scale != 100) {
        TPicture scaled = DecodePictureFile(ScaledFileName(path, scale));
        if (scaled) {
            scaled.scale = scale;
            return scaled;
        }
    }
    return DecodePictureFile(path);
}

namespace {

TPicture DecodePictureFile(const std::wstring& path) {
    const TComCalls& com = ComCalls();
    if (!com.coInitializeEx || !com.coCreateInstance) return {};
    // COM stays initialised on this thread for the rest of its life: pictures may be loaded again.
    com.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    win::ComPtr<IWICImagingFactory> factory;
    win::ComPtr<IWICBitmapDecoder> decoder;
    win::ComPtr<IWICBitmapFrameDecode> frame;
    win::ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    if (FAILED(com.coCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.put_void())) ||
        FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxSide ||
        height > kMaxSide)
        return {};
    void* bits = nullptr;
    TPicture picture;
    picture.bitmap = MakeSection(width, height, &bits);
    if (!picture.bitmap || !bits) return {};
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) return {};
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.alpha = true;
    return picture;
}

}  // namespace

void DrawPicture(HDC dc, const TPicture& picture, int x, int y) {
    DrawPicture(dc, picture, RECT{x, y, x + picture.width, y + picture.height});
}

void DrawPicture(HDC dc, const TPicture& picture, const RECT& into) {
    if (!picture) return;
    const win::MemoryDC memory(::CreateCompatibleDC(dc));
    if (!memory) return;
    const win::SelectedObject selected(memory.get(), picture.bitmap.get());
    const int w = into.right - into.left, h = into.bottom - into.top;
    if (picture.alpha) {
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::GdiAlphaBlend(dc, into.left, into.top, w, h, memory.get(), 0, 0, picture.width, picture.height, blend);
    } else {
        const int oldMode = ::SetStretchBltMode(dc, HALFTONE);
        ::StretchBlt(dc, into.left, into.top, w, h, memory.get(), 0, 0, picture.width, picture.height, SRCCOPY);
        ::SetStretchBltMode(dc, oldMode);
    }
}

}  // namespace ui
