// The plug-in's private devmode section: layout, defaults, conversion and repair, on raw bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace core {

inline constexpr uint32_t kOemSignature = 0x4D534654;  // 'MSFT'
inline constexpr uint32_t kOemDevVersion = 1;
inline constexpr uint32_t kOemDevSize = 20;
inline constexpr uint32_t kOemValueMax = 100;

// The section as stored: five little-endian 32-bit values.
struct OEMDEV {
    uint32_t dwSize;
    uint32_t dwSignature;
    uint32_t dwVersion;
    uint32_t dwDriverData;
    uint32_t dwAdvancedData;
    friend bool operator==(const OEMDEV&, const OEMDEV&) = default;
};

// {20, 'MSFT', 1, 0, 100}
OEMDEV DefaultOemDev();
// Writes the 20 bytes of a section; the caller guarantees room for them.
void StoreOemDev(const OEMDEV& dev, uint8_t* out);
// The section when it is one of ours: present, at least 20 readable bytes,
// at least 20 by its own size field and with our signature.
std::optional<OEMDEV> LoadKnownOemDev(const uint8_t* section, size_t readable);

enum class ConvertOutcome {
    InvalidParameters,  // a section missing or the output too small: nothing written
    Converted,          // same signature: the values carried over
    ForeignSignature,   // another owner's section: the output holds the defaults
};

// Carries an input section into the output (the layout of this version).
// inReadable bounds what is read of the input, and an input too small to
// hold a signature counts as foreign; outWritable bounds the output, which
// must hold a whole section.
ConvertOutcome ConvertOEMDevmode(const uint8_t* in, size_t inReadable, uint8_t* out, size_t outWritable);

// Forces the header and brings each value back to its own default when out
// of range. False when the section is missing or too small to repair.
bool CheckOEMDevmode(uint8_t* section, size_t writable);

enum class DevModeStatus {
    Ok,
    InvalidParameter,   // unknown mode, or no output for the defaults
    OutputTooSmall,     // the host's output buffer cannot hold a section
};

struct DevModeResult {
    DevModeStatus status = DevModeStatus::Ok;
    std::optional<ConvertOutcome> conversion;  // modes 3 and 4
    bool wroteDefaults = false;                // mode 2
};

// The four operations of the driver's devmode call: 1 size query, 2
// defaults, 3 convert, 4 convert and check. cbBufSize is the size answer in
// mode 1 and the output buffer's size otherwise.
DevModeResult RunOemDevMode(uint32_t mode, const uint8_t* in, size_t inReadable, uint8_t* out, uint32_t& cbBufSize);

}  // namespace core
