// Inflating a zlib stream: the deflate format's stored, fixed and dynamic
// blocks, decoded through one lookup table per code.
#include "core/Inflate.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace core {
namespace {

// The stream's bits, least significant first. Past its end the reader gives
// zeros and counts them, so that a stream cut short is noticed once a
// decoded symbol has used them.
class TBitReader {
public:
    TBitReader(const uint8_t* data, size_t size) : m_next(data), m_end(data + size) {}

    uint32_t Peek(int count) {
        Fill();
        return static_cast<uint32_t>(m_bits & ((uint64_t{1} << count) - 1));
    }
    void Drop(int count) {
        m_bits >>= count;
        m_count -= count;
    }
    uint32_t Take(int count) {
        const uint32_t value = Peek(count);
        Drop(count);
        return value;
    }
    void AlignToByte() { Drop(m_count & 7); }
    // True once bits past the stream's end were used.
    [[nodiscard]] bool Overrun() const { return m_padding > m_count; }

private:
    void Fill() {
        while (m_count <= 56) {
            const uint64_t byte = m_next < m_end ? *m_next++ : (m_padding += 8, 0);
            m_bits |= byte << m_count;
            m_count += 8;
        }
    }

    const uint8_t* m_next;
    const uint8_t* m_end;
    uint64_t m_bits = 0;
    int m_count = 0;    // bits in m_bits
    int m_padding = 0;  // of them, the zeros read past the end
};

constexpr int kMaxCodeBits = 15;

// A canonical Huffman code as one table: the next `bits` bits of the stream
// (least significant first) give the symbol and its code's length.
class THuffman {
public:
    // False for lengths that ask for more codes than there are (an
    // incomplete code is taken; the codes it lacks are refused when read).
    bool Build(const uint8_t* lengths, int count) {
        int perLength[kMaxCodeBits + 1] = {};
        for (int i = 0; i < count; ++i) ++perLength[lengths[i]];
        perLength[0] = 0;
        int left = 1;
        m_bits = 0;
        for (int len = 1; len <= kMaxCodeBits; ++len) {
            left = 2 * left - perLength[len];
            if (left < 0) return false;
            if (perLength[len]) m_bits = len;
        }
        m_table.assign(size_t{1} << m_bits, 0);
        int next[kMaxCodeBits + 2] = {};
        for (int len = 1, code = 0; len <= kMaxCodeBits; ++len) {
            code = (code + perLength[len - 1]) << 1;
            next[len] = code;
        }
        for (int symbol = 0; symbol < count; ++symbol) {
            const int len = lengths[symbol];
            if (!len) continue;
            const uint32_t code = static_cast<uint32_t>(next[len]++);
            uint32_t reversed = 0;
            for (int i = 0; i < len; ++i) reversed |= ((code >> i) & 1u) << (len - 1 - i);
            const auto entry = static_cast<uint16_t>(symbol << 4 | len);
            for (size_t at = reversed; at < m_table.size(); at += size_t{1} << len) m_table[at] = entry;
        }
        return true;
    }

    // The next symbol, or -1 where the stream has a code this one lacks.
    int Decode(TBitReader& in) const {
        if (m_bits == 0) return -1;
        const uint16_t entry = m_table[in.Peek(m_bits)];
        if (entry == 0) return -1;
        in.Drop(entry & 15);
        return entry >> 4;
    }

private:
    std::vector<uint16_t> m_table;
    int m_bits = 0;
};

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct TFixedCodes {
    THuffman literals, distances;
    TFixedCodes() {
        std::array<uint8_t, 288> lengths{};
        for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        literals.Build(lengths.data(), 288);
        std::array<uint8_t, 30> distance{};
        distance.fill(5);
        distances.Build(distance.data(), 30);
    }
};

// The code lengths of a dynamic block, and its two codes from them.
bool ReadDynamicCodes(TBitReader& in, THuffman& literals, THuffman& distances) {
    static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literalCount = static_cast<int>(in.Take(5)) + 257;
    const int distanceCount = static_cast<int>(in.Take(5)) + 1;
    const int lengthCodeCount = static_cast<int>(in.Take(4)) + 4;
    if (literalCount > 286 || distanceCount > 30) return false;
    uint8_t lengthCodeLengths[19] = {};
    for (int i = 0; i < lengthCodeCount; ++i) lengthCodeLengths[kOrder[i]] = static_cast<uint8_t>(in.Take(3));
    THuffman lengthCode;
    if (!lengthCode.Build(lengthCodeLengths, 19)) return false;
    uint8_t lengths[286 + 30] = {};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        const int symbol = lengthCode.Decode(in);
        if (symbol < 0 || in.Overrun()) return false;
        if (symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat = 0;
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + static_cast<int>(in.Take(2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(in.Take(3));
        } else {
            repeat = 11 + static_cast<int>(in.Take(7));
        }
        if (i + repeat > total) return false;
        while (repeat--) lengths[i++] = value;
    }
    if (lengths[256] == 0) return false;  // a block must be able to end
    return literals.Build(lengths, literalCount) && distances.Build(lengths + literalCount, distanceCount);
}

// The symbols of one compressed block, into `out`.
bool InflateBlock(TBitReader& in, const THuffman& literals, const THuffman& distances, std::vector<uint8_t>& out,
                  size_t limit) {
    for (;;) {
        const int symbol = literals.Decode(in);
        if (symbol < 0 || in.Overrun()) return false;
        if (symbol < 256) {
            if (out.size() >= limit) return false;
            out.push_back(static_cast<uint8_t>(symbol));
            continue;
        }
        if (symbol == 256) return true;
        const int lengthIndex = symbol - 257;
        if (lengthIndex >= 29) return false;
        const size_t length = kLengthBase[lengthIndex] + in.Take(kLengthExtra[lengthIndex]);
        const int distanceSymbol = distances.Decode(in);
        if (distanceSymbol < 0 || distanceSymbol >= 30) return false;
        const size_t distance = kDistanceBase[distanceSymbol] + in.Take(kDistanceExtra[distanceSymbol]);
        if (in.Overrun() || distance > out.size() || length > limit - out.size()) return false;
        const size_t from = out.size() - distance;
        out.resize(out.size() + length);
        uint8_t* to = out.data() + out.size() - length;
        const uint8_t* source = out.data() + from;
        if (distance >= length) {
            std::memcpy(to, source, length);
        } else {
            for (size_t i = 0; i < length; ++i) to[i] = source[i];  // the copy repeats what it has just written
        }
    }
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    size_t i = 0;
    while (i < data.size()) {
        // 5552 bytes at most between reductions keep b below 2^32.
        const size_t end = std::min(data.size(), i + 5552);
        for (; i < end; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return b << 16 | a;
}

}  // namespace

bool InflateZlib(std::string_view stream, std::vector<uint8_t>& out, size_t limit) {
    out.clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    if (stream.size() < 2) return false;
    const unsigned method = bytes[0], flags = bytes[1];
    // Deflate with a window of at most 32 KB, a header that checks, no preset dictionary.
    if ((method & 15) != 8 || (method >> 4) > 7 || (method << 8 | flags) % 31 != 0 || (flags & 0x20)) return false;
    TBitReader in(bytes + 2, stream.size() - 2);
    static const TFixedCodes fixed;
    THuffman literals, distances;
    for (bool last = false; !last;) {
        last = in.Take(1) != 0;
        const uint32_t type = in.Take(2);
        if (type == 0) {
            in.AlignToByte();
            const uint32_t length = in.Take(16), check = in.Take(16);
            if ((length ^ 0xFFFF) != check || in.Overrun() || length > limit - out.size()) return false;
            for (uint32_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(in.Take(8)));
            if (in.Overrun()) return false;
        } else if (type == 1) {
            if (!InflateBlock(in, fixed.literals, fixed.distances, out, limit)) return false;
        } else if (type == 2) {
            if (!ReadDynamicCodes(in, literals, distances) || !InflateBlock(in, literals, distances, out, limit))
                return false;
        } else {
            return false;
        }
    }
    in.AlignToByte();
    uint32_t check = 0;
    for (int i = 0; i < 4; ++i) check = check << 8 | in.Take(8);
    return !in.Overrun() && check == Adler32(out);
}

}  // namespace core
