// Reading PNG files into premultiplied blue-green-red-alpha pixels: each
// colour type and depth, the filters, interlacing, and the files refused.
// The files are made here, their data in stored deflate blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/PngImage.h"

namespace {

using core::DecodePng;
using Pixel = std::array<uint8_t, 4>;  // blue, green, red, alpha as read

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table: the register starts as
// all ones and is inverted at the end.
uint32_t Crc(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    // Unsigned, because a plain char of 0x80 or more could be sign-extended and disturb the upper
    // bits of c.
    for (const unsigned char b : bytes) {
        c ^= b;
        // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The length counts the data alone, while the check value covers type and data but not the length.
std::string Chunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<uint32_t>(data.size())) + type + data + BigEndian(Crc(type + data));
}

// A zlib stream of stored blocks.
std::string Stored(const std::string& data) {
    std::string out = "\x78\x01";
    size_t at = 0;
    // The body runs once even for empty data, since a stream needs a final block; the file with
    // width 0 depends on this.
    do {
        // A stored block keeps its length in 16 bits, so longer data is split at 65535 bytes.
        const size_t n = std::min<size_t>(data.size() - at, 65535);
        // The low bit marks the last block, and the zero bits above it mean "stored". The length
        // follows, low byte first, and then its complement: 3 bytes of data give 03 00 FC FF.
        out += static_cast<char>(at + n == data.size() ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out += data.substr(at, n);
        at += n;
    } while (at < data.size());
    // The Adler-32 sum that ends a zlib stream, taken over the data without the block headers.
    // Unlike the block lengths, it is written high byte first.
    uint32_t a = 1, b = 0;
    for (const unsigned char c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return out + BigEndian(b << 16 | a);
}

// The two zero bytes are the compression and filter methods, for which PNG defines only 0.
std::string Header(uint32_t width, uint32_t height, int depth, int colourType, int interlace = 0) {
    return Chunk("IHDR", BigEndian(width) + BigEndian(height) + static_cast<char>(depth) + static_cast<char>(colourType) +
                             std::string(2, '\0') + static_cast<char>(interlace));
}

const std::string kSignature("\x89PNG\r\n\x1A\n", 8);

// A file of the given chunks between its header and its data, the rows
// (each with its filter byte) as the image data.
std::string File(const std::string& header, const std::string& middle, const std::string& rows) {
    return kSignature + header + middle + Chunk("IDAT", Stored(rows)) + Chunk("IEND", "");
}

// A refused file gives an empty list, which is what the refusal test compares with. The default
// limit of 64 pixels a side is what its picture 65 pixels wide exceeds.
std::vector<Pixel> Pixels(const std::string& file, uint32_t maxSide = 64) {
    const auto picture = DecodePng(file, maxSide);
    std::vector<Pixel> pixels;
    if (!picture) return pixels;
    for (size_t i = 0; i + 3 < picture->pixels.size(); i += 4)
        pixels.push_back({picture->pixels[i], picture->pixels[i + 1], picture->pixels[i + 2], picture->pixels[i + 3]});
    return pixels;
}

// Takes red, green, blue and stores them in the decoder's order, blue first.
constexpr Pixel Opaque(uint8_t r, uint8_t g, uint8_t b) { return {b, g, r, 255}; }
// With premultiplied colour a fully transparent pixel is all zeros, whatever colour the file gave
// it.
constexpr Pixel kClear = {0, 0, 0, 0};

TEST(PngImage, EachColourTypeAndDepth) {
    // The length is given because a zero byte would otherwise end the literal and leave an empty
    // string.
    const std::string row0("\0", 1);  // filter: none
    struct Case {
        const char* what;
        std::string file;
        std::vector<Pixel> expected;
    };
    // Three entries: (200, 100, 50), (0, 0, 255) and (16, 32, 48).
    const std::string palette = Chunk("PLTE", std::string("\xC8\x64\x32\x00\x00\xFF\x10\x20\x30", 9));
    // Small samples are packed from the high bits down and stretched to 255: 0x1B is 00 01 10 11,
    // so 0, 85, 170, 255. In the palette row, 0x18 gives the indices 0, 1, 2; entry 1 has alpha
    // 0x80, so its blue 255 becomes 128, and entry 2 has no alpha given and is opaque. Gray 100
    // with alpha 51 becomes 100 * 51 / 255 = 20. Of 16-bit samples only the high byte counts, so
    // alpha 0x807F is 128.
    const Case cases[] = {
        {"gray, 1 bit", File(Header(4, 1, 1, 0), "", row0 + "\xB0"),
         {Opaque(255, 255, 255), Opaque(0, 0, 0), Opaque(255, 255, 255), Opaque(255, 255, 255)}},
        {"gray, 2 bits", File(Header(4, 1, 2, 0), "", row0 + "\x1B"),
         {Opaque(0, 0, 0), Opaque(85, 85, 85), Opaque(170, 170, 170), Opaque(255, 255, 255)}},
        {"gray, 4 bits, a key colour", File(Header(2, 1, 4, 0), Chunk("tRNS", std::string("\0\x05", 2)), row0 + "\x5F"),
         {kClear, Opaque(255, 255, 255)}},
        {"gray, 16 bits: the high byte", File(Header(1, 1, 16, 0), "", row0 + "\x12\x34"), {Opaque(0x12, 0x12, 0x12)}},
        {"colour, a key colour", File(Header(2, 1, 8, 2), Chunk("tRNS", std::string("\0\x01\0\x02\0\x03", 6)), row0 + "\x01\x02\x03\x01\x02\x04"),
         {kClear, Opaque(1, 2, 4)}},
        {"colour, 16 bits", File(Header(1, 1, 16, 2), "", row0 + "\xAA\x01\xBB\x02\xCC\x03"), {Opaque(0xAA, 0xBB, 0xCC)}},
        {"palette, 2 bits, alpha for the first entries",
         File(Header(3, 1, 2, 3), palette + Chunk("tRNS", std::string("\xFF\x80", 2)), row0 + "\x18"),
         {Opaque(200, 100, 50), {128, 0, 0, 128}, Opaque(16, 32, 48)}},
        {"gray and alpha", File(Header(1, 1, 8, 4), "", row0 + "\x64\x33"), {{20, 20, 20, 51}}},
        {"colour and alpha, 16 bits", File(Header(1, 1, 16, 6), "", row0 + std::string("\xFF\0\x80\0\0\0\x80\x7F", 8)),
         {{0, 64, 128, 128}}},
        {"colour and alpha", File(Header(2, 1, 8, 6), "", row0 + std::string("\xC8\x64\x32\xFF\xC8\x64\x32\x00", 8)),
         {Opaque(200, 100, 50), kClear}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pixels(c.file), c.expected);
    }
}

// A picture of 9 x 7 colour-and-alpha pixels, each different.
uint8_t Value(uint32_t x, uint32_t y, int channel) { return static_cast<uint8_t>(x * 37 + y * 91 + channel * 53 + (x * y) % 7); }

std::vector<Pixel> Expected(uint32_t width, uint32_t height) {
    std::vector<Pixel> pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const int a = Value(x, y, 3);
            // Adding 127 rounds to the nearest value, and the decoder must round alike: 100 with
            // alpha 130 is 50.98 and gives 51, where plain division would give 50.
            const auto pre = [a](int v) { return static_cast<uint8_t>((v * a + 127) / 255); };
            pixels.push_back(a == 255 ? Opaque(Value(x, y, 0), Value(x, y, 1), Value(x, y, 2))
                                      : Pixel{pre(Value(x, y, 2)), pre(Value(x, y, 1)), pre(Value(x, y, 0)), static_cast<uint8_t>(a)});
        }
    return pixels;
}

// The rows of the pixels at (x0 + i dx, y0 + j dy), each filtered with
// the filter its row number gives (0 to 4 in turn).
std::string FilteredRows(uint32_t width, uint32_t height, uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy, int firstFilter) {
    std::string out;
    std::string previous;
    // y is the row in the whole picture, r the row within this pass. The filter follows r, as rows
    // are filtered against their neighbours in the pass.
    for (uint32_t y = y0, r = 0; y < height; y += dy, ++r) {
        std::string raw;
        for (uint32_t x = x0; x < width; x += dx)
            for (int c = 0; c < 4; ++c) raw += static_cast<char>(Value(x, y, c));
        // A pass that starts to the right of the picture has no pixels, and then its rows have no
        // filter byte either.
        if (raw.empty()) return out;
        const int filter = static_cast<int>((r + static_cast<uint32_t>(firstFilter)) % 5);
        std::string row(1, static_cast<char>(filter));
        for (size_t i = 0; i < raw.size(); ++i) {
            const int v = static_cast<uint8_t>(raw[i]);
            // Four bytes back is the same channel of the pixel to the left. Neighbours outside the
            // picture count as 0.
            const int left = i >= 4 ? static_cast<uint8_t>(raw[i - 4]) : 0;
            const int up = previous.empty() ? 0 : static_cast<uint8_t>(previous[i]);
            const int upLeft = previous.empty() || i < 4 ? 0 : static_cast<uint8_t>(previous[i - 4]);
            int predicted = 0;
            if (filter == 1) predicted = left;
            if (filter == 2) predicted = up;
            // The sum is taken as int, since it can reach 510 and must not wrap at 256 before it
            // is halved.
            if (filter == 3) predicted = (left + up) / 2;
            if (filter == 4) {
                // The Paeth filter picks the neighbour closest to left + up - upLeft. With left
                // 10, up 20 and upLeft 12, p is 18 and the distances are 8, 2 and 6, so up is
                // chosen.
                const int p = left + up - upLeft, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
                // Ties go to left, then up, then upLeft. The decoder has to settle them in the
                // same order, or it would add back another prediction.
                predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            // The difference wraps modulo 256: 5 predicted as 10 is stored as 251, and 251 + 10
            // wraps back to 5.
            row += static_cast<char>(v - predicted);
        }
        out += row;
        // Predictions use the unfiltered bytes, so raw is kept, not row. It starts empty in each
        // call, which gives every interlace pass a first row with nothing above it.
        previous = raw;
    }
    return out;
}

TEST(PngImage, FiltersAndInterlacing) {
    const uint32_t w = 9, h = 7;
    // Five starting filters over seven rows put each filter on each row, including the first,
    // where everything above counts as 0.
    for (int first = 0; first < 5; ++first) {
        SCOPED_TRACE(first);
        EXPECT_EQ(Pixels(File(Header(w, h, 8, 6), "", FilteredRows(w, h, 0, 0, 1, 1, first))), Expected(w, h));
    }
    // First column, first row, column step and row step of each pass, in file order. Together they
    // reach each pixel once; in a 9 x 7 picture the first pass holds just (0, 0) and (8, 0).
    static constexpr uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::string passes;
    for (const auto& p : kPasses) passes += FilteredRows(w, h, p[0], p[1], p[2], p[3], 1);
    EXPECT_EQ(Pixels(File(Header(w, h, 8, 6, 1), "", passes)), Expected(w, h)) << "Adam7";
}

TEST(PngImage, FilesThatAreRefused) {
    const std::string row0("\0", 1);
    // Header and pixels of a sound picture, 2 x 1 in 8-bit gray, from which many of the cases
    // depart in one respect.
    const std::string gray = Header(2, 1, 8, 0);
    const std::string pixels = row0 + "\x10\x20";
    std::string badHeaderCrc = gray;
    // The last byte belongs to the check value, so the header's own fields stay intact.
    badHeaderCrc.back() ^= 1;
    std::string badAncillaryCrc = Chunk("tEXt", "Comment\0fine");
    badAncillaryCrc.back() ^= 1;
    // Also shows that the sound picture decodes. Without this, a helper that built unreadable
    // files would let every refusal below pass.
    ASSERT_EQ(Pixels(File(gray, badAncillaryCrc, pixels)).size(), 2u) << "a damaged chunk the picture can go without";
    struct Case {
        const char* what;
        std::string file;
    };
    // The 12 bytes cut off for "no end" are the whole empty IEND chunk: length, type and check
    // value. In the last case 0x7F replaces the low byte of the header's length, so the chunk
    // claims 127 bytes where far fewer follow.
    const Case cases[] = {
        {"no signature", File(gray, "", pixels).substr(1)},
        {"a header whose check value is wrong", File(badHeaderCrc, "", pixels)},
        {"no header first", kSignature + Chunk("IDAT", Stored(pixels)) + gray + Chunk("IEND", "")},
        {"no end", File(gray, "", pixels).substr(0, File(gray, "", pixels).size() - 12)},
        {"an unknown critical chunk", File(gray, Chunk("ABCD", ""), pixels)},
        {"the image data split by another chunk",
         kSignature + gray + Chunk("IDAT", Stored(pixels).substr(0, 4)) + Chunk("tEXt", "a\0b") +
             Chunk("IDAT", Stored(pixels).substr(4)) + Chunk("IEND", "")},
        {"less image data than the picture", File(gray, "", row0 + "\x10")},
        {"more image data than the picture", File(gray, "", pixels + std::string(1, '\0'))},
        {"an unknown filter", File(gray, "", "\x05\x10\x20")},
        {"wider than allowed", File(Header(65, 1, 8, 0), "", row0 + std::string(65, 'x'))},
        {"no width", File(Header(0, 1, 8, 0), "", "")},
        {"a depth the colour type does not have", File(Header(1, 1, 4, 2), "", row0 + "\x10")},
        {"interlace method 2", File(Header(2, 1, 8, 0, 2), "", pixels)},
        {"a palette index past the palette", File(Header(2, 1, 8, 3), Chunk("PLTE", "\1\2\3"), row0 + "\x00\x01")},
        {"a palette picture without a palette", File(Header(2, 1, 8, 3), "", row0 + "\x00\x00")},
        {"a palette for gray", File(gray, Chunk("PLTE", "\1\2\3"), pixels)},
        {"a transparency chunk where there is alpha", File(Header(1, 1, 8, 4), Chunk("tRNS", std::string(2, '\0')), row0 + "\1\2")},
        {"alpha for more entries than the palette has",
         File(Header(1, 1, 8, 3), Chunk("PLTE", "\1\2\3") + Chunk("tRNS", "\1\2"), row0 + std::string(1, '\0'))},
        {"a chunk longer than the file", kSignature + gray.substr(0, 3) + "\x7F" + gray.substr(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pixels(c.file), std::vector<Pixel>{});
    }
}

}  // namespace
