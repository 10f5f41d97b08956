// The private devmode section: the driver's four devmode operations on raw bytes.
#include "core/OemDevmode.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using core::OEMDEV;
using Bytes = std::vector<uint8_t>;

// Lays the five 32-bit fields out as 20 bytes. The buffer stays 20 bytes whatever the size field
// in d claims, so a test can make a section that claims 12 or 64.
Bytes Section(const OEMDEV& d) {
    Bytes b(20);
    core::StoreOemDev(d, b.data());
    return b;
}

constexpr uint32_t kSig = 0x4D534654;
// The third field comes back as 1 whatever the input held. The last two are the values under test,
// with the separate defaults 0 and 100.
const OEMDEV kDefault{20, kSig, 1, 0, 100};
// Another signature with the values 7 and 8, which differ from the defaults, so values wrongly
// carried over would show.
const OEMDEV kOther{20, 0x12345678, 1, 7, 8};

TEST(OemDevmode, DefaultsAreTheDocumentedBytes) {
    // Spelled out byte by byte instead of built with Section, so the field order and the
    // little-endian layout are checked without relying on StoreOemDev. The final 0x64 is the
    // default 100.
    const Bytes expected{0x14, 0, 0, 0, 0x54, 0x46, 0x53, 0x4D, 1, 0, 0, 0, 0, 0, 0, 0, 0x64, 0, 0, 0};
    // The 0xCC filling shows that the zero bytes of the defaults are really written and not just
    // left over.
    Bytes out(20, 0xCC);
    uint32_t cb = 20;
    const auto r = core::RunOemDevMode(2, nullptr, 0, out.data(), cb);
    EXPECT_EQ(r.status, core::DevModeStatus::Ok);
    EXPECT_TRUE(r.wroteDefaults);
    EXPECT_EQ(out, expected);
}

struct ModeCase {
    const char* name;
    uint32_t mode;
    // An empty optional is passed on as a null pointer with size 0.
    std::optional<Bytes> in;   // none: no input section
    Bytes out;                 // output before the call
    Bytes expected;            // output after the call
    // What became of the input, reported apart from the status: a foreign or absent input still
    // leaves the call itself Ok.
    std::optional<core::ConvertOutcome> conversion;
};

// Mode 3 converts the input into the output and leaves values out of range alone. Mode 4 also puts
// each value above 100 back to its own default, so 150 and 101 become 0 and 100, while 100 and 0
// are kept.
TEST(OemDevmode, ModeTable) {
    // The size field says 12, which covers three fields, and the bytes are cut to match. The
    // output starts with 44 and 44 and must end with 0 and 100, so fields the input lacks come
    // from the defaults, not from the old output.
    Bytes shortIn = Section({12, kSig, 1, 99, 99});
    shortIn.resize(12);
    const ModeCase cases[] = {
        {"convert carries the values", 3, Section({20, kSig, 7, 55, 30}), Section(kDefault),
         Section({20, kSig, 1, 55, 30}), core::ConvertOutcome::Converted},
        {"convert keeps out-of-range values", 3, Section({20, kSig, 1, 150, 101}), Section(kDefault),
         Section({20, kSig, 1, 150, 101}), core::ConvertOutcome::Converted},
        {"a shorter input keeps the defaults it lacks", 3, shortIn, Section({20, kSig, 1, 44, 44}),
         Section(kDefault), core::ConvertOutcome::Converted},
        {"a larger input copies only our size", 3, Section({64, kSig, 3, 9, 10}), Section(kDefault),
         Section({20, kSig, 1, 9, 10}), core::ConvertOutcome::Converted},
        {"a foreign input is replaced by defaults", 3, Section(kOther), Section({20, kSig, 1, 5, 6}),
         Section(kDefault), core::ConvertOutcome::ForeignSignature},
        {"the output's own signature decides", 3, Section(kOther), Section(kOther),
         Section({20, 0x12345678, 1, 7, 8}), core::ConvertOutcome::Converted},
        {"null input leaves the output", 3, std::nullopt, Section({20, kSig, 1, 5, 6}),
         Section({20, kSig, 1, 5, 6}), core::ConvertOutcome::InvalidParameters},
        {"merge repairs each value to its own default", 4, Section({20, kSig, 1, 150, 101}), Section(kDefault),
         Section(kDefault), core::ConvertOutcome::Converted},
        {"merge keeps values in range", 4, Section({20, kSig, 1, 100, 0}), Section(kDefault),
         Section({20, kSig, 1, 100, 0}), core::ConvertOutcome::Converted},
        {"merge without input checks the output in place", 4, std::nullopt, Section({3, 0, 9, 101, 200}),
         Section(kDefault), core::ConvertOutcome::InvalidParameters},
        {"merge of a foreign input gives defaults", 4, Section(kOther), Section(kDefault), Section(kDefault),
         core::ConvertOutcome::ForeignSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out = c.out;
        // Passed by reference: the room in the output on entry, the section size on return. It is
        // set anew for each row.
        uint32_t cb = 20;
        const auto r = core::RunOemDevMode(c.mode, c.in ? c.in->data() : nullptr, c.in ? c.in->size() : 0,
                                           out.data(), cb);
        EXPECT_EQ(r.status, core::DevModeStatus::Ok);
        EXPECT_EQ(r.conversion, c.conversion);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(cb, 20u);
    }
}

TEST(OemDevmode, SizeQueryAndBadModes) {
    Bytes in = Section(kOther), out(20, 0xAB);
    // Mode 1 only asks for the size, so a capacity of 0 is no error, and neither buffer may
    // change.
    uint32_t cb = 0;
    EXPECT_EQ(core::RunOemDevMode(1, in.data(), in.size(), out.data(), cb).status, core::DevModeStatus::Ok);
    EXPECT_EQ(cb, 20u);
    EXPECT_EQ(out, Bytes(20, 0xAB));
    EXPECT_EQ(in, Section(kOther));
    // The values just below and just above the modes 1 to 4, and the largest one. A refused mode
    // must leave the output as it was.
    for (uint32_t mode : {0u, 5u, 0xFFFFFFFFu}) {
        cb = 20;
        EXPECT_EQ(core::RunOemDevMode(mode, in.data(), in.size(), out.data(), cb).status,
                  core::DevModeStatus::InvalidParameter);
        EXPECT_EQ(out, Bytes(20, 0xAB));
    }
    // Defaults need somewhere to go.
    cb = 20;
    EXPECT_EQ(core::RunOemDevMode(2, nullptr, 0, nullptr, cb).status, core::DevModeStatus::InvalidParameter);
}

TEST(OemDevmode, NeverWritesPastTheHostsBuffer) {
    for (uint32_t mode : {2u, 3u, 4u}) {
        SCOPED_TRACE(mode);
        Bytes in = Section({20, kSig, 1, 1, 2});
        // One byte short of a section. The input is valid, so only the output's size can be the
        // reason for refusal, and the intact filling shows that the size is checked before
        // anything is written.
        Bytes out(19, 0xAB);
        uint32_t cb = 19;
        EXPECT_EQ(core::RunOemDevMode(mode, in.data(), in.size(), out.data(), cb).status,
                  core::DevModeStatus::OutputTooSmall);
        EXPECT_EQ(out, Bytes(19, 0xAB));
    }
}

TEST(OemDevmode, ReadsNoMoreOfTheInputThanReadable) {
    // The size field claims 20 but only 12 bytes may be read: the rest keeps the defaults.
    Bytes in = Section({20, kSig, 1, 33, 44});
    Bytes out = Section(kDefault);
    // Bytes 12 to 19 hold 33 and 44, so reading past the limit would put them in the output in
    // place of 0 and 100.
    EXPECT_EQ(core::ConvertOEMDevmode(in.data(), 12, out.data(), out.size()), core::ConvertOutcome::Converted);
    EXPECT_EQ(out, Section(kDefault));
}

TEST(OemDevmode, InputsTooSmallForASignatureAreForeign) {
    // Whatever the bytes after it say, a section whose size field leaves no
    // room for a signature is someone else's: the output gets the defaults.
    for (uint32_t readable : {0u, 1u, 3u, 4u, 7u}) {
        SCOPED_TRACE(readable);
        // The same number serves as size field and as readable length. The signature takes bytes 4
        // to 7, so 8 bytes are the least that hold one, and 7 is the largest size that must fail.
        const Bytes in = Section({readable, kSig, 1, 33, 44});
        Bytes out = Section({20, kSig, 1, 5, 5});
        EXPECT_EQ(core::ConvertOEMDevmode(in.data(), readable, out.data(), out.size()),
                  core::ConvertOutcome::ForeignSignature);
        EXPECT_EQ(out, Section(kDefault));
    }
}

TEST(OemDevmode, SameSectionAsInputAndOutput) {
    Bytes both = Section({20, kSig, 9, 42, 43});
    // With one buffer for both, the input has to be read before the defaults are written over it;
    // otherwise 42 and 43 would come back as 0 and 100.
    EXPECT_EQ(core::ConvertOEMDevmode(both.data(), both.size(), both.data(), both.size()),
              core::ConvertOutcome::Converted);
    EXPECT_EQ(both, Section({20, kSig, 1, 42, 43}));
}

// LoadKnownOemDev is stricter than conversion: it gives a value only if 20 bytes are readable, the
// size field claims no less, and the signature is ours. A short section, which conversion fills up
// with defaults, is refused here.
TEST(OemDevmode, KnownSectionsOnly) {
    const Bytes ours = Section({20, kSig, 1, 3, 4});
    EXPECT_EQ(core::LoadKnownOemDev(ours.data(), ours.size()), (OEMDEV{20, kSig, 1, 3, 4}));
    EXPECT_FALSE(core::LoadKnownOemDev(nullptr, 20));
    EXPECT_FALSE(core::LoadKnownOemDev(ours.data(), 19));
    const Bytes shortOne = Section({12, kSig, 1, 3, 4});
    EXPECT_FALSE(core::LoadKnownOemDev(shortOne.data(), shortOne.size()));
    const Bytes foreign = Section(kOther);
    EXPECT_FALSE(core::LoadKnownOemDev(foreign.data(), foreign.size()));
}

}  // namespace
