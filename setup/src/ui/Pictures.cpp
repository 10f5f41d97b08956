// Loading and drawing the windows' pictures. PNG files are read here; other
// files (and a PNG this reader refuses) go to the imaging component, reached
// through COM and bound at first use: loading it and its libraries costs a
// start more than reading every picture of a window.
#include "ui/Pictures.h"

#include <wincodec.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/PngImage.h"
#include "win/Files.h"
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

std::optional<TPicture> DecodePictureFile(const std::wstring& path, bool pngOnly);

// "Name.png" drawn at 150 %: "Name@1.5x.png"; at 200 %: "Name@2x.png".
std::wstring ScaledFileName(const std::wstring& path, int scale) {
    const size_t slash = path.find_last_of(L"\\/");
    const size_t dot = path.find_last_of(L'.');
    const size_t at = dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? path.size() : dot;
    return path.substr(0, at) + (scale == 150 ? L"@1.5x" : L"@2x") + path.substr(at);
}

}  // namespace

namespace {

// What LoadPictureFile gives for the path and DPI; with `pngOnly` nothing at
// all where that would take the imaging component.
std::optional<TPicture> LoadPicture(const std::wstring& path, int dpi, bool pngOnly) {
    const int scale = PictureScaleFor(dpi);
    if (scale != 100) {
        std::optional<TPicture> scaled = DecodePictureFile(ScaledFileName(path, scale), pngOnly);
        if (!scaled || *scaled) {
            if (scaled) scaled->scale = scale;
            return scaled;
        }
    }
    return DecodePictureFile(path, pngOnly);
}

// Pictures read ahead on a thread of their own, each until LoadPictureFile
// takes it for the same path and DPI (nothing where the thread left it to
// the window's own thread).
struct TPreloaded {
    std::wstring path;
    int dpi;
    std::future<std::optional<TPicture>> picture;
};
std::mutex g_preloadLock;
std::vector<TPreloaded> g_preloaded;
std::future<void> g_preloading;

std::optional<TPicture> TakePreloaded(const std::wstring& path, int dpi) {
    std::future<std::optional<TPicture>> picture;
    {
        const std::lock_guard lock(g_preloadLock);
        const auto it = std::find_if(g_preloaded.begin(), g_preloaded.end(),
                                     [&](const TPreloaded& p) { return p.dpi == dpi && p.path == path; });
        if (it == g_preloaded.end()) return std::nullopt;
        picture = std::move(it->picture);
        g_preloaded.erase(it);
    }
    return picture.get();
}

}  // namespace

TPicture LoadPictureFile(const std::wstring& path, int dpi) {
    if (std::optional<TPicture> preloaded = TakePreloaded(path, dpi)) return std::move(*preloaded);
    return std::move(*LoadPicture(path, dpi, false));
}

void PreloadPictureFiles(const std::vector<std::wstring>& paths, int dpi) {
    if (g_preloading.valid()) g_preloading.wait();  // one batch at a time
    auto promises = std::make_shared<std::vector<std::promise<std::optional<TPicture>>>>(paths.size());
    {
        const std::lock_guard lock(g_preloadLock);
        for (size_t i = 0; i < paths.size(); ++i) g_preloaded.push_back({paths[i], dpi, (*promises)[i].get_future()});
    }
    g_preloading = std::async(std::launch::async, [paths, dpi, promises] {
        for (size_t i = 0; i < paths.size(); ++i) {
            try {
                (*promises)[i].set_value(LoadPicture(paths[i], dpi, true));
            } catch (...) {
                (*promises)[i].set_value(std::nullopt);  // the window's thread reads it itself
            }
        }
    });
}

namespace {

// Read straight into the picture's own bitmap.
TPicture DecodePng(std::string_view file) {
    TPicture picture;
    const bool read = core::DecodePng(file, kMaxSide, [&picture](uint32_t width, uint32_t height) -> uint8_t* {
        void* bits = nullptr;
        picture.bitmap = MakeSection(width, height, &bits);
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        return picture.bitmap ? static_cast<uint8_t*>(bits) : nullptr;
    });
    if (!read) return {};
    picture.alpha = true;
    return picture;
}

TPicture DecodeWithImagingComponent(const std::wstring& path) {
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

// A picture file, empty when it cannot be read; with `pngOnly`, nothing at
// all for a file that only the imaging component could read.
std::optional<TPicture> DecodePictureFile(const std::wstring& path, bool pngOnly) {
    std::string bytes;
    if (!win::ReadWholeFile(path, bytes)) return TPicture{};
    if (core::IsPng(bytes)) {
        if (TPicture picture = DecodePng(bytes)) return picture;
    }
    if (pngOnly) return std::nullopt;
    return DecodeWithImagingComponent(path);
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
