// The program's own PNG reader against the system's imaging component:
// every colour type, depth, filter and interlacing (tests/pictures) and
// every picture of the skinned sample read to the same pixels.
#include <windows.h>

#include <wincodec.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/PngImage.h"
#include "ui/Pictures.h"
#include "testing/WineTestEnv.h"
#include "win/Files.h"
#include "win/Text.h"

namespace {

struct TPixels {
    UINT width = 0, height = 0;
    std::vector<BYTE> bgra;  // premultiplied
};

// As the imaging component reads the file into premultiplied pixels.
TPixels SystemRead(const std::wstring& path) {
    TPixels pixels;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                     reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                     &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&pixels.width, &pixels.height))) {
        pixels.bgra.resize(static_cast<size_t>(pixels.width) * pixels.height * 4);
        if (FAILED(converter->CopyPixels(nullptr, pixels.width * 4, static_cast<UINT>(pixels.bgra.size()),
                                         pixels.bgra.data())))
            pixels.bgra.clear();
    }
    for (IUnknown* p : std::initializer_list<IUnknown*>{converter, frame, decoder, factory})
        if (p) p->Release();
    return pixels;
}

void ExpectReadAsTheSystemReadsIt(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder + L"\\*.png").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE) << win::toUtf8(folder);
    int files = 0;
    do {
        const std::wstring path = folder + L"\\" + found.cFileName;
        SCOPED_TRACE(win::toUtf8(found.cFileName));
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile(path, bytes));
        const auto read = core::DecodePng(bytes, 8192);
        ASSERT_TRUE(read) << "refused";
        const TPixels system = SystemRead(path);
        ASSERT_FALSE(system.bgra.empty());
        ASSERT_EQ(read->width, system.width);
        ASSERT_EQ(read->height, system.height);
        EXPECT_TRUE(read->pixels == system.bgra) << "other pixels";
        ++files;
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    EXPECT_GT(files, 10);
}

TEST(Pictures, EveryKindOfPngIsReadAsTheSystemReadsIt) {
    ExpectReadAsTheSystemReadsIt(testenv::WinePath(ORV_TEST_PICTURES_DIR));
}

TEST(Pictures, EverySamplePictureIsReadAsTheSystemReadsIt) {
    ExpectReadAsTheSystemReadsIt(testenv::WinePath(ORV_SKINNED_SAMPLE_DIR) + L"\\Resource");
}

// The pixels of a picture's bitmap, as 32-bit rows.
std::vector<BYTE> BitmapPixels(const ui::TPicture& picture) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB};
    std::vector<BYTE> pixels(static_cast<size_t>(picture.width) * picture.height * 4);
    HDC screen = ::GetDC(nullptr);
    const int rows = ::GetDIBits(screen, picture.bitmap.get(), 0, static_cast<UINT>(picture.height), pixels.data(), &info,
                                 DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    if (rows != picture.height) pixels.clear();
    return pixels;
}

// Pictures read ahead for a window are the ones it would read itself: a
// PNG read on the other thread, a bitmap (left to the imaging component)
// and a file drawn for another scale read when asked for.
TEST(Pictures, APictureReadAheadIsTheOneReadWhenAskedFor) {
    const std::wstring folder = testenv::WinePath(ORV_SKINNED_SAMPLE_DIR) + L"\\Resource\\";
    const std::vector<std::wstring> files = {folder + L"min1.png", folder + L"logo.bmp", folder + L"Close1.png"};
    std::vector<std::vector<BYTE>> expected;
    for (const std::wstring& file : files) {
        const ui::TPicture picture = ui::LoadPictureFile(file, 144);
        ASSERT_TRUE(picture) << win::toUtf8(file);
        expected.push_back(BitmapPixels(picture));
    }
    ui::PreloadPictureFiles(files, 144);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(win::toUtf8(files[i]));
        const ui::TPicture picture = ui::LoadPictureFile(files[i], 144);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture.scale, files[i].ends_with(L".png") ? 150 : 100);
        EXPECT_TRUE(BitmapPixels(picture) == expected[i]);
    }
    // Read ahead for 150 %, the picture for 100 % is its own.
    ui::PreloadPictureFiles({files[0]}, 144);
    EXPECT_EQ(ui::LoadPictureFile(files[0], 96).scale, 100);
    EXPECT_EQ(ui::LoadPictureFile(files[0], 144).scale, 150);
}

}  // namespace
