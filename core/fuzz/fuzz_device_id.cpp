// Fuzzes a printer's answer to the get-ID request: the decoding, the fields, the description and the match.
#include "core/DeviceId.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The installer widens the ID from the ANSI code page outside the core; byte
// for byte is that conversion for ASCII, and ";" and ":" are ASCII in every
// ANSI code page (never the second byte of a double-byte character).
std::wstring Widen(const unsigned char* bytes, size_t size) { return std::wstring(bytes, bytes + size); }

std::wstring SwapCase(std::wstring text) {
    for (wchar_t& c : text)
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) c ^= 0x20;
    return text;
}

bool Contains(const std::wstring& text, wchar_t c) { return text.find(c) != std::wstring::npos; }

void CheckFields(const std::wstring& id) {
    for (const wchar_t* key : {L"MFG", L"MDL", L"DES", L"CID", L"CLS", L"CMD", L"MANUFACTURER", L"MODEL"}) {
        const std::wstring value = core::GetDeviceIdField(id, key);
        if (Contains(value, L';')) __builtin_trap();
        if (value.empty()) continue;
        // The value follows the first "KEY:" and runs to a ";" or the end.
        const std::wstring tag = std::wstring(key) + L":";
        const size_t at = id.find(tag);
        if (at == std::wstring::npos || id.compare(at + tag.size(), value.size(), value) != 0) __builtin_trap();
        const size_t end = at + tag.size() + value.size();
        if (end != id.size() && id[end] != L';') __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes: the printer's index, the lengths of a model name and a hardware
    // ID, those two, then the answer (at most what the library's buffer takes).
    if (size < 3) return 0;
    const int index = data[0];
    const size_t modelSize = std::min<size_t>(data[1] % 64, size - 3);
    const size_t hwidSize = std::min<size_t>(data[2] % 64, size - 3 - modelSize);
    const std::wstring model = Widen(data + 3, modelSize);
    const std::wstring hwid = Widen(data + 3 + modelSize, hwidSize);
    const unsigned char* answer = data + 3 + modelSize + hwidSize;
    const size_t returned = std::min<size_t>(size - 3 - modelSize - hwidSize, 1026);

    const std::string id = core::DecodeDeviceIdAnswer(answer, returned);
    // Never more than what arrived after the length, nor more than the length allows.
    if (returned < 2) {
        if (!id.empty()) __builtin_trap();
    } else {
        // The ID's bytes: those the length counts, cut to what arrived.
        const size_t counted = std::min((static_cast<size_t>(answer[0]) << 8) | answer[1], returned);
        const size_t room = counted < 2 ? 0 : counted - 2;
        if (id.size() > returned - 2 || id.size() > room) __builtin_trap();
        // Those bytes unchanged, up to the first zero byte.
        if (std::memcmp(id.data(), answer + 2, id.size()) != 0) __builtin_trap();
        if (id.find('\0') != std::string::npos) __builtin_trap();
        if (id.size() < room && answer[2 + id.size()] != 0) __builtin_trap();
    }

    const std::wstring wide = Widen(reinterpret_cast<const unsigned char*>(id.data()), id.size());
    CheckFields(wide);
    const core::UsbPrinterDescription printer = core::DescribeUsbPrinter(wide, index);
    if (wide.size() <= 32) {
        if (printer.description != L"USB Printer " + std::to_wstring(index + 1) || !printer.compatibleId.empty())
            __builtin_trap();
    } else if (Contains(printer.compatibleId, L' ') || Contains(printer.compatibleId, L';') ||
               Contains(printer.description, L';')) {
        __builtin_trap();
    }
    // An empty model names no printer; ASCII case never matters.
    if (printer.compatibleId.empty() && core::UsbPrinterMatches(printer, L"", hwid)) __builtin_trap();
    if (core::UsbPrinterMatches(printer, model, hwid) != core::UsbPrinterMatches(printer, SwapCase(model), SwapCase(hwid)))
        __builtin_trap();
    return 0;
}
