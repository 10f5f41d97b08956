// Reading PNG files: the chunks and their check values, the image data
// inflated and unfiltered, pass by pass where interlaced, and each pixel
// turned into premultiplied blue, green, red and alpha.
#include "core/PngImage.h"

#include <array>
#include <cstring>
#include <string>

#include "core/Inflate.h"

namespace core {
namespace {

// Decodes a PNG held in memory into four-byte pixels, in two stages. DecodePng walks the chunks
// first, testing their check values and order and gathering the header, palette, transparency and
// joined image data. It then works out the exact raw size, inflates in one go, asks the caller for
// pixel memory and takes each row through Unfilter and PutRow. Rows must be handled in stored
// order, because a filter may refer to the restored row above. A fault found while rows are stored
// leaves the caller's memory partly written.
constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);

// The bytes are widened before the shift: a first byte of 0x80 or more shifted by 24 as a plain
// int would run into the sign bit. Four bytes must be readable at p.
uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The CRC-32 of the chunk's type and data, as the format checks it.
uint32_t ChunkCrc(const uint8_t* typeAndData, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ typeAndData[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

enum TColourType { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgbAlpha = 6 };

struct THeader {
    uint32_t width = 0, height = 0;
    int depth = 0, colourType = 0, channels = 0;
    bool interlaced = false;
};

bool ReadHeader(const uint8_t* data, uint32_t size, uint32_t maxSide, THeader& h) {
    if (size != 13) return false;
    h.width = BigEndian32(data);
    h.height = BigEndian32(data + 4);
    h.depth = data[8];
    h.colourType = data[9];
    // Compression and filter method 0 are the only ones; interlace 0 or 1 (Adam7).
    if (data[10] != 0 || data[11] != 0 || data[12] > 1) return false;
    h.interlaced = data[12] == 1;
    if (h.width == 0 || h.height == 0 || h.width > maxSide || h.height > maxSide) return false;
    const int d = h.depth;
    // Sets channels and accepts just the depths that go with the colour type: RGB at depth 4
    // fails, as does the undefined type 1. Sample relies on this, since a depth such as 3 would
    // make samples straddle bytes.
    switch (h.colourType) {
    case kGray: h.channels = 1; return d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
    case kRgb: h.channels = 3; return d == 8 || d == 16;
    case kPalette: h.channels = 1; return d == 1 || d == 2 || d == 4 || d == 8;
    case kGrayAlpha: h.channels = 2; return d == 8 || d == 16;
    case kRgbAlpha: h.channels = 4; return d == 8 || d == 16;
    default: return false;
    }
}

// The transparency chunk: a key colour (in the samples' own depth) or an
// alpha for each of the first palette entries.
struct TTransparency {
    bool keyed = false;
    uint16_t key[3] = {};
    std::vector<uint8_t> paletteAlpha;
};

// Where a pass's pixels lie: the first column and row and the steps
// between them. Without interlacing there is one pass over every pixel.
struct TPass {
    uint32_t x0, y0, dx, dy;
};
// In the order the file stores them. An 8 by 8 picture gives 1, 1, 2, 4, 8, 16 and 32 pixels,
// together 64, so each pixel comes exactly once.
constexpr TPass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr TPass kWhole = {0, 0, 1, 1};

// Rounds up, so a started step counts: size 5, start 4, step 8 gives (1 + 7) / 8 = 1. At size 3
// the test gives 0, where the unsigned subtraction would wrap.
uint32_t PassExtent(uint32_t size, uint32_t start, uint32_t step) { return size > start ? (size - start + step - 1) / step : 0; }

// Rows end on a whole byte: five 2-bit samples are 10 bits, and (10 + 7) / 8 = 2 bytes.
size_t RowBytes(uint32_t width, const THeader& h) {
    return (static_cast<size_t>(width) * static_cast<size_t>(h.channels * h.depth) + 7) / 8;
}

// Picks whichever of left, above and upper left lies nearest to a + b - c. For 10, 20 and 12 that
// is 18, and the distances 8, 2 and 6 choose 20. Ties go to a, then b; another order would restore
// different bytes.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes a row's filter in place; `previous` is the row above in the same
// pass (none for the first).
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* previous, size_t size, size_t stride) {
    // The loops run forwards because row[i - stride] must already be restored when it is added.
    // The stride is a pixel's bytes, so in an RGB row red is predicted from red.
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = stride; i < size; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
        return true;
    case 2:
        if (previous)
            for (size_t i = 0; i < size; ++i) row[i] = static_cast<uint8_t>(row[i] + previous[i]);
        return true;
    case 3:
        for (size_t i = 0; i < size; ++i) {
            const int left = i >= stride ? row[i - stride] : 0, up = previous ? previous[i] : 0;
            // The sum stays an int until halved: 200 and 100 give 150, while a byte-wide sum would
            // wrap to 44 and give 22. Only the final addition wraps modulo 256.
            row[i] = static_cast<uint8_t>(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < size; ++i) {
            const int left = i >= stride ? row[i - stride] : 0, up = previous ? previous[i] : 0;
            const int upLeft = previous && i >= stride ? previous[i - stride] : 0;
            row[i] = static_cast<uint8_t>(row[i] + Paeth(left, up, upLeft));
        }
        return true;
    default:
        return false;
    }
}

// Sample `index` of an unfiltered row, in its own depth.
uint32_t Sample(const uint8_t* row, size_t index, int depth) {
    switch (depth) {
    case 8: return row[index];
    case 16: return static_cast<uint32_t>(row[2 * index]) << 8 | row[2 * index + 1];
    default: {
        // Samples are packed from the high bit down: index 5 at depth 2 starts at bit 10, so byte
        // 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
        const size_t bit = index * static_cast<size_t>(depth);
        return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    }
    }
}

uint8_t To8Bits(uint32_t sample, int depth) {
    if (depth == 16) return static_cast<uint8_t>(sample >> 8);
    if (depth == 8) return static_cast<uint8_t>(sample);
    // Stretches the range so that the largest sample becomes 255: at depth 2 the values 0 to 3
    // give 0, 85, 170 and 255.
    return static_cast<uint8_t>(sample * 255 / ((1u << depth) - 1));
}

void Put(uint8_t* to, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Premultiplies, rounding to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Opaque
    // pixels skip this, as it would leave them unchanged.
    if (a != 255) {
        r = static_cast<uint8_t>((r * a + 127) / 255);
        g = static_cast<uint8_t>((g * a + 127) / 255);
        b = static_cast<uint8_t>((b * a + 127) / 255);
    }
    to[0] = b;
    to[1] = g;
    to[2] = r;
    to[3] = a;
}

// One unfiltered row of a pass into the picture; false for a palette index past the palette.
bool PutRow(const uint8_t* row, uint32_t width, const THeader& h, const std::vector<std::array<uint8_t, 3>>& palette,
            const TTransparency& transparency, uint8_t* to, size_t step) {
    const int d = h.depth;
    if (d == 8 && h.colourType == kRgbAlpha) {
        for (uint32_t x = 0; x < width; ++x, row += 4, to += step) Put(to, row[0], row[1], row[2], row[3]);
        return true;
    }
    if (d == 8 && h.colourType == kRgb && !transparency.keyed) {
        for (uint32_t x = 0; x < width; ++x, row += 3, to += step) Put(to, row[0], row[1], row[2], 255);
        return true;
    }
    for (uint32_t x = 0; x < width; ++x, to += step) {
        const size_t first = static_cast<size_t>(x) * h.channels;
        switch (h.colourType) {
        case kGray: {
            const uint32_t v = Sample(row, first, d);
            const uint8_t g = To8Bits(v, d);
            // The key is compared with the raw sample, not the scaled one: at depth 16, 0x1234 and
            // 0x1256 both become 0x12, but at most one of them is the key.
            Put(to, g, g, g, transparency.keyed && v == transparency.key[0] ? 0 : 255);
            break;
        }
        case kRgb: {
            const uint32_t r = Sample(row, first, d), g = Sample(row, first + 1, d), b = Sample(row, first + 2, d);
            const bool clear = transparency.keyed && r == transparency.key[0] && g == transparency.key[1] &&
                               b == transparency.key[2];
            Put(to, To8Bits(r, d), To8Bits(g, d), To8Bits(b, d), clear ? 0 : 255);
            break;
        }
        case kPalette: {
            const uint32_t index = Sample(row, first, d);
            // A palette may be shorter than the depth allows: with 3 entries at depth 2, index 3
            // has no colour.
            if (index >= palette.size()) return false;
            const auto& c = palette[index];
            Put(to, c[0], c[1], c[2], index < transparency.paletteAlpha.size() ? transparency.paletteAlpha[index] : 255);
            break;
        }
        case kGrayAlpha: {
            const uint8_t g = To8Bits(Sample(row, first, d), d);
            Put(to, g, g, g, To8Bits(Sample(row, first + 1, d), d));
            break;
        }
        default:
            Put(to, To8Bits(Sample(row, first, d), d), To8Bits(Sample(row, first + 1, d), d),
                To8Bits(Sample(row, first + 2, d), d), To8Bits(Sample(row, first + 3, d), d));
            break;
        }
    }
    return true;
}

bool ReadTransparency(const uint8_t* data, uint32_t size, const THeader& h, size_t paletteSize, TTransparency& t) {
    switch (h.colourType) {
    case kGray:
        if (size != 2) return false;
        t.keyed = true;
        t.key[0] = static_cast<uint16_t>(data[0] << 8 | data[1]);
        return true;
    case kRgb:
        if (size != 6) return false;
        t.keyed = true;
        for (int i = 0; i < 3; ++i) t.key[i] = static_cast<uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
        return true;
    case kPalette:
        // The palette has to be read before this chunk. Fewer alphas than entries will do; PutRow
        // takes the rest as opaque.
        if (paletteSize == 0 || size > paletteSize) return false;
        t.paletteAlpha.assign(data, data + size);
        return true;
    default:
        return false;  // the colour types with an alpha channel have no such chunk
    }
}

}  // namespace

bool IsPng(std::string_view file) { return file.substr(0, kSignature.size()) == kSignature; }

std::optional<TPngPicture> DecodePng(std::string_view file, uint32_t maxSide) {
    TPngPicture picture;
    const bool read = DecodePng(file, maxSide, [&picture](uint32_t width, uint32_t height) {
        picture.width = width;
        picture.height = height;
        // DecodePng writes through this pointer after the lambda returns, so the pixels must not
        // be resized until it is done. A failed read discards them.
        picture.pixels.resize(static_cast<size_t>(width) * height * 4);
        return picture.pixels.data();
    });
    if (!read) return std::nullopt;
    return picture;
}

bool DecodePng(std::string_view file, uint32_t maxSide,
               const std::function<uint8_t*(uint32_t width, uint32_t height)>& destination) {
    if (!IsPng(file)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    THeader h;
    bool haveHeader = false, ended = false;
    enum { kBefore, kInData, kAfter } data = kBefore;
    std::vector<std::array<uint8_t, 3>> palette;
    TTransparency transparency;
    std::string compressed;
    for (size_t at = kSignature.size(); !ended;) {
        // Length, type and check value take 12 bytes. `at` never passes the end, since IsPng
        // covers the first eight bytes and each step is checked here, so the subtraction cannot
        // wrap. A file without IEND fails here.
        if (file.size() - at < 12) return false;
        const uint32_t size = BigEndian32(bytes + at);
        if (size > 0x7FFFFFFFu || file.size() - at - 12 < size) return false;
        const uint8_t* type = bytes + at + 4;
        const uint8_t* body = type + 4;
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        const bool critical = !(type[0] & 0x20);
        at += 12 + size;
        if (ChunkCrc(type, size + 4) != BigEndian32(body + size)) {
            if (critical) return false;
            continue;  // a damaged chunk the picture can go without
        }
        if (!haveHeader && name != "IHDR") return false;
        // Marks the end of the image data. A damaged optional chunk has been skipped above and so
        // does not end the run.
        if (data == kInData && name != "IDAT") data = kAfter;
        if (name == "IHDR") {
            if (haveHeader || !ReadHeader(body, size, maxSide, h)) return false;
            haveHeader = true;
        } else if (name == "PLTE") {
            if (data != kBefore || !palette.empty() || h.colourType == kGray || h.colourType == kGrayAlpha ||
                size == 0 || size % 3 != 0 || size / 3 > 256)
                return false;
            for (uint32_t i = 0; i < size; i += 3) palette.push_back({body[i], body[i + 1], body[i + 2]});
        } else if (name == "tRNS") {
            if (data != kBefore || !ReadTransparency(body, size, h, palette.size(), transparency)) return false;
        } else if (name == "IDAT") {
            if (data == kAfter) return false;  // the image data comes in one run of chunks
            data = kInData;
            compressed.append(reinterpret_cast<const char*>(body), size);
        } else if (name == "IEND") {
            ended = true;
        } else if (critical) {
            // A critical chunk that is not understood could change how the picture reads, so it
            // fails; unknown optional ones are passed over.
            return false;
        }
    }
    if (data == kBefore || (h.colourType == kPalette && palette.empty())) return false;

    const TPass* passes = h.interlaced ? kAdam7 : &kWhole;
    const int passCount = h.interlaced ? 7 : 1;
    size_t expected = 0;
    for (int p = 0; p < passCount; ++p) {
        const uint32_t w = PassExtent(h.width, passes[p].x0, passes[p].dx), rows = PassExtent(h.height, passes[p].y0, passes[p].dy);
        // Each row carries one filter byte: 3 by 2 pixels of 8-bit RGB need 2 * (1 + 9) = 20
        // bytes. A pass without columns stores no rows, so not even filter bytes are counted.
        if (w && rows) expected += rows * (1 + RowBytes(w, h));
    }
    std::vector<uint8_t> raw;
    raw.reserve(expected);
    // The row loop steps through raw without bounds checks and relies on this exact size.
    if (!InflateZlib(compressed, raw, expected) || raw.size() != expected) return false;

    uint8_t* const pixels = destination(h.width, h.height);
    if (!pixels) return false;
    const size_t pixelBytes = static_cast<size_t>(h.channels * h.depth + 7) / 8;  // the filters' step, at least a byte
    uint8_t* next = raw.data();
    for (int p = 0; p < passCount; ++p) {
        const TPass& pass = passes[p];
        const uint32_t w = PassExtent(h.width, pass.x0, pass.dx), rows = PassExtent(h.height, pass.y0, pass.dy);
        if (!w || !rows) continue;
        const size_t rowBytes = RowBytes(w, h);
        // Each pass is filtered as a picture of its own, so its first row has none above.
        const uint8_t* previous = nullptr;
        for (uint32_t r = 0; r < rows; ++r) {
            uint8_t* row = next + 1;
            if (!Unfilter(next[0], row, previous, rowBytes, pixelBytes)) return false;
            const size_t y = pass.y0 + static_cast<size_t>(r) * pass.dy;
            uint8_t* to = pixels + (y * h.width + pass.x0) * 4;
            if (!PutRow(row, w, h, palette, transparency, to, static_cast<size_t>(pass.dx) * 4)) return false;
            previous = row;
            next += 1 + rowBytes;
        }
    }
    return true;
}

}  // namespace core
