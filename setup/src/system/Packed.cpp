// Unpacking through the system's own decompressor (ntdll), present on every NT.
#include "system/Packed.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>

// Bound when the program is loaded (ntdll is in every process): a lookup at
// run time would wait for the loader, which a thread loading the spooler's
// libraries holds for milliseconds while the workspace is filled.
extern "C" __declspec(dllimport) LONG NTAPI RtlDecompressBuffer(USHORT format, PUCHAR out, ULONG outSize, PUCHAR in,
                                                                 ULONG inSize, PULONG unpacked);

namespace {

constexpr USHORT kFormatLznt1 = 2;  // COMPRESSION_FORMAT_LZNT1
constexpr size_t kMostUnpacked = 64u << 20;

}  // namespace

bool UnpackLznt1(const void* packed, size_t size, std::string& out) {
    out.clear();
    uint32_t expected = 0;
    if (!packed || size < sizeof expected || size - sizeof expected > ULONG_MAX) return false;
    std::memcpy(&expected, packed, sizeof expected);
    if (expected == 0 || expected > kMostUnpacked) return false;
    out.resize(expected);
    // The system reads the input without writing it; its declaration asks for a plain pointer.
    auto* in = const_cast<PUCHAR>(static_cast<const UCHAR*>(packed) + sizeof expected);
    ULONG unpacked = 0;
    const LONG status = ::RtlDecompressBuffer(kFormatLznt1, reinterpret_cast<PUCHAR>(out.data()), expected, in,
                                              static_cast<ULONG>(size - sizeof expected), &unpacked);
    if (status < 0 || unpacked != expected) {
        out.clear();
        return false;
    }
    return true;
}
