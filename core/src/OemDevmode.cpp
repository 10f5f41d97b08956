// The plug-in's private devmode section on raw bytes.
#include "core/OemDevmode.h"

#include <algorithm>
#include <cstring>

namespace core {
namespace {

uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Store32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

enum Offset : size_t { kSize = 0, kSignature = 4, kVersion = 8, kDriverData = 12, kAdvancedData = 16 };

}  // namespace

OEMDEV DefaultOemDev() { return {kOemDevSize, kOemSignature, kOemDevVersion, 0, kOemValueMax}; }

void StoreOemDev(const OEMDEV& dev, uint8_t* out) {
    Store32(out + kSize, dev.dwSize);
    Store32(out + kSignature, dev.dwSignature);
    Store32(out + kVersion, dev.dwVersion);
    Store32(out + kDriverData, dev.dwDriverData);
    Store32(out + kAdvancedData, dev.dwAdvancedData);
}

std::optional<OEMDEV> LoadKnownOemDev(const uint8_t* section, size_t readable) {
    if (!section || readable < kOemDevSize) return std::nullopt;
    const OEMDEV dev{Load32(section + kSize), Load32(section + kSignature), Load32(section + kVersion),
                     Load32(section + kDriverData), Load32(section + kAdvancedData)};
    if (dev.dwSize < kOemDevSize || dev.dwSignature != kOemSignature) return std::nullopt;
    return dev;
}

ConvertOutcome ConvertOEMDevmode(const uint8_t* in, size_t inReadable, uint8_t* out, size_t outWritable) {
    if (!in || !out || outWritable < kOemDevSize) return ConvertOutcome::InvalidParameters;
    // A signature outside what may be read cannot match ours: a section too
    // small to hold one is someone else's.
    const bool sameOwner =
        inReadable >= 8 && Load32(in + kSize) >= 8 && Load32(in + kSignature) == Load32(out + kSignature);
    if (!sameOwner) {
        StoreOemDev(DefaultOemDev(), out);
        return ConvertOutcome::ForeignSignature;
    }
    // Read before writing: the host may hand the same section as input and output.
    const size_t count = std::min<size_t>({Load32(in + kSize), Load32(out + kSize), kOemDevSize, inReadable});
    uint8_t carried[kOemDevSize];
    std::memcpy(carried, in, count);
    // Fields an older, shorter input lacks keep these defaults.
    Store32(out + kDriverData, 0);
    Store32(out + kAdvancedData, kOemValueMax);
    std::memcpy(out, carried, count);
    Store32(out + kSize, kOemDevSize);
    Store32(out + kVersion, kOemDevVersion);
    return ConvertOutcome::Converted;
}

bool CheckOEMDevmode(uint8_t* section, size_t writable) {
    if (!section || writable < kOemDevSize) return false;
    Store32(section + kSize, kOemDevSize);
    Store32(section + kSignature, kOemSignature);
    Store32(section + kVersion, kOemDevVersion);
    if (Load32(section + kDriverData) > kOemValueMax) Store32(section + kDriverData, 0);
    if (Load32(section + kAdvancedData) > kOemValueMax) Store32(section + kAdvancedData, kOemValueMax);
    return true;
}

DevModeResult RunOemDevMode(uint32_t mode, const uint8_t* in, size_t inReadable, uint8_t* out, uint32_t& cbBufSize) {
    DevModeResult r;
    if (mode < 1 || mode > 4) {
        r.status = DevModeStatus::InvalidParameter;
        return r;
    }
    if (mode == 1) {
        cbBufSize = kOemDevSize;
        return r;
    }
    // The host sizes the output from the size answer; a smaller buffer is never written.
    if (out && cbBufSize < kOemDevSize) {
        r.status = DevModeStatus::OutputTooSmall;
        return r;
    }
    if (mode == 2) {
        if (!out) {
            r.status = DevModeStatus::InvalidParameter;
            return r;
        }
        StoreOemDev(DefaultOemDev(), out);
        r.wroteDefaults = true;
        return r;
    }
    r.conversion = ConvertOEMDevmode(in, inReadable, out, out ? cbBufSize : 0);
    if (mode == 4) CheckOEMDevmode(out, out ? cbBufSize : 0);
    return r;
}

}  // namespace core
