// Unpacking through the system's own decompressor (ntdll), present on every NT.
#include "system/Packed.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr USHORT kFormatLznt1 = 2;  // COMPRESSION_FORMAT_LZNT1
constexpr size_t kMostUnpacked = 64u << 20;

using RtlDecompressBufferFn = LONG(NTAPI*)(USHORT format, PUCHAR out, ULONG outSize, PUCHAR in, ULONG inSize,
                                           PULONG unpacked);

RtlDecompressBufferFn Decompressor() {
    static const auto fn = reinterpret_cast<RtlDecompressBufferFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlDecompressBuffer")));
    return fn;
}

}  // namespace

bool UnpackLznt1(const void* packed, size_t size, std::string& out) {
    out.clear();
    uint32_t expected = 0;
    if (!packed || size < sizeof expected || size - sizeof expected > ULONG_MAX) return false;
    std::memcpy(&expected, packed, sizeof expected);
    const RtlDecompressBufferFn decompress = Decompressor();
    if (!decompress || expected == 0 || expected > kMostUnpacked) return false;
    out.resize(expected);
    // The system reads the input without writing it; its declaration asks for a plain pointer.
    auto* in = const_cast<PUCHAR>(static_cast<const UCHAR*>(packed) + sizeof expected);
    ULONG unpacked = 0;
    const LONG status = decompress(kFormatLznt1, reinterpret_cast<PUCHAR>(out.data()), expected, in,
                                   static_cast<ULONG>(size - sizeof expected), &unpacked);
    if (status < 0 || unpacked != expected) {
        out.clear();
        return false;
    }
    return true;
}
