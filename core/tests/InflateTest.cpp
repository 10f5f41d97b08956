// Inflating zlib streams: each kind of block, and the streams refused.
#include <gtest/gtest.h>

#include <string>

#include "core/Inflate.h"

namespace {

using core::InflateZlib;

// A refusal comes back as the text "<refused>", so one string comparison covers success and
// failure. Whatever a refused call left in out is not looked at. The default limit, 1 << 20, is
// 1048576 bytes, far above what these streams produce.
std::string Inflated(std::string_view stream, size_t limit = 1 << 20) {
    std::vector<uint8_t> out;
    if (!InflateZlib(stream, out, limit)) return "<refused>";
    return std::string(out.begin(), out.end());
}

// The input of the dynamic-block stream below.
std::string QuickFox(size_t n) {
    // The sentence has 44 characters. Index i = 7 gives 49 + 1 = 50, and 50 % 44 = 6, the "i" of
    // "quick". The dynamic stream holds exactly this text for n = 50, so a change here needs a new
    // stream.
    const std::string s = "the quick brown fox jumps over the lazy dog ";
    std::string out;
    for (size_t i = 0; i < n; ++i) out.push_back(s[(i * i + i / 5) % s.size()]);
    return out;
}

// The streams contain zero bytes, where a view built from a plain pointer would stop. sizeof
// counts them, and the 1 taken off is the literal's own terminator. It works on literals only,
// since sizeof of a pointer would give the pointer's size.
#define Z(text) std::string_view(text, sizeof(text) - 1)

TEST(Inflate, EachKindOfBlock) {
    struct Case {
        const char* what;
        std::string_view stream;
        std::string expected;
    };
    std::string hellos;
    for (int i = 0; i < 3; ++i) hellos += "hello hello hello hello, deflate ";
    const Case cases[] = {
        {"fixed codes", Z("\x78\xda\xcb\x48\xcd\xc9\xc9\x57\xc8\x40\x27\x75\x14\x52\x52\xd3\x72\x12\x4b\x52\x31\xa5\x48\x56\x00\x00\x0e\x72\x23\xd4"), hellos},
        {"dynamic codes", Z("\x78\xda\x05\xc1\x81\x0d\x80\x20\x0c\x45\xc1\x55\xde\x6c\x24\x12\x4c\xb1\x3f\x44\x0a\x95\xe9\xbd\x9b\x6d\x50\x75\xee\xf8\xbc\x3b\x8f\x71\x21\x8b\x11\xe6\x81\x8a\x48\x72\x2e\xd1\x5e\x09\x2b\x3b\xe1\x07\xe2\x73\x12\x5a"), QuickFox(50)},
        {"stored", Z("\x78\x01\x01\x0c\x00\xf3\xff\x73\x74\x6f\x72\x65\x64\x20\x62\x6c\x6f\x63\x6b\x1f\x80\x04\xbd"), "stored block"},
        {"a copy of what it has just written", Z("\x78\xda\x4b\x4c\x1c\x05\xa3\x60\x14\x0c\x77\x00\x00\xf9\xd8\x7a\xf8"), std::string(1000, 'a')},
        {"nothing", Z("\x78\xda\x03\x00\x00\x00\x00\x01"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Inflated(c.stream), c.expected);
        // Bytes after the stream are not its business.
        EXPECT_EQ(Inflated(std::string(c.stream) + "trailing"), c.expected);
    }
}

TEST(Inflate, DamagedStreamsAreRefused) {
    const std::string run(Z("\x78\xda\x4b\x4c\x1c\x05\xa3\x60\x14\x0c\x77\x00\x00\xf9\xd8\x7a\xf8"));
    std::string wrongCheck = run;
    // The last byte of the check value goes from F8 to F9 while the data still decode, so only
    // comparing the check value can refuse this stream.
    wrongCheck.back() ^= 1;
    std::string badHeaderCheck = run;
    // The two header bytes read as one big-endian number must divide by 31: 0x78DA is 998 * 31,
    // and 0x78DB leaves 1.
    badHeaderCheck[1] = '\xdb';
    // A stream made with a preset dictionary: refused for its flag, and
    // with the flag taken away its copies reach before the start.
    const std::string withDictionary(Z("\x78\xf9\x5c\xc0\x08\x4a\x4b\xc1\x26\xa8\x90\x98\x97\xa2\x50\x02\x62\x01\x00\xc1\x95\x0b\xd5"));
    // Bytes 2 to 5 are the dictionary's identifier, which is present only while the flag is set,
    // so both must go together. The header then becomes 78 DA, which passes its own check and lets
    // decoding reach the copies.
    std::string reachingBack = withDictionary.substr(0, 2) + withDictionary.substr(6);
    reachingBack[1] = '\xda';
    struct Case {
        const char* what;
        std::string stream;
        size_t limit;
    };
    const Case cases[] = {
        {"empty", "", 1 << 20},
        {"another method", std::string(Z("\x77\xda")) + run.substr(2), 1 << 20},
        {"a header that does not check", badHeaderCheck, 1 << 20},
        {"a preset dictionary", withDictionary, 1 << 20},
        {"a copy from before the start", reachingBack, 1 << 20},
        {"a wrong check value", wrongCheck, 1 << 20},
        {"cut in the last block", run.substr(0, 9), 1 << 20},
        {"cut in the check value", run.substr(0, run.size() - 2), 1 << 20},
        {"more than the limit", run, 999},
        {"a reserved block type", std::string(Z("\x78\xda\x07\x00")), 1 << 20},
        {"a stored block whose length does not check", std::string(Z("\x78\x01\x01\x0c\x00\xf3\xfe\x73")), 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Inflated(c.stream, c.limit), "<refused>");
    }
    EXPECT_EQ(Inflated(run, 1000), std::string(1000, 'a')) << "the limit itself is allowed";
}

}  // namespace
