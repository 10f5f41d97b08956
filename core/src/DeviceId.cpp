// IEEE 1284 device-ID fields, the USB printer description and match, and the queue-name list filters.
#include "core/DeviceId.h"

#include <algorithm>
#include <cstring>

#include "core/AsciiText.h"

namespace core {

// Turns the raw answer to a device-ID request into text, looks up fields in it by key, and builds
// from them a printer description and a compatible ID. A printer is then matched by its
// description against a model, or by its compatible ID against a hardware ID. The remaining
// functions filter or shorten queue names, comparing in UpperAscii form but leaving the kept text
// as it was.
std::string DecodeDeviceIdAnswer(const unsigned char* answer, size_t returned) {
    if (returned < 2) return {};
    // The first two bytes hold the length, high byte first, and count themselves: 00 2A is 42, so
    // 40 characters of text follow. The cap by returned keeps the read inside the bytes received.
    const size_t length = std::min((static_cast<size_t>(answer[0]) << 8) | answer[1], returned);
    if (length < 2) return {};
    const char* id = reinterpret_cast<const char*>(answer + 2);
    return std::string(id, ::strnlen(id, length - 2));
}

std::wstring GetDeviceIdField(const std::wstring& deviceId, const std::wstring& key) {
    const auto at = deviceId.find(key + L":");
    if (at == std::wstring::npos) return {};
    const auto start = at + key.size() + 1;
    const auto end = deviceId.find(L';', start);
    return deviceId.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

void KeepItemsWithPrefix(std::vector<std::wstring>& items, const std::wstring& prefix) {
    const std::wstring p = UpperAscii(prefix);
    // An empty prefix removes every item instead of keeping them all.
    std::erase_if(items, [&](const std::wstring& item) { return p.empty() || !UpperAscii(item).starts_with(p); });
}

std::wstring QueueNameWithoutPort(const std::wstring& name, const std::wstring& port) {
    if (port.empty()) return name;
    const std::wstring tail = L" ON " + UpperAscii(port);
    // A name that is nothing but the tail is kept, so the result is not empty for it. "Laser on
    // LPT1:" with port "LPT1:" gives "Laser".
    if (name.size() <= tail.size() || !UpperAscii(name).ends_with(tail)) return name;
    return name.substr(0, name.size() - tail.size());
}

void RemoveListedItems(std::vector<std::wstring>& items, const std::vector<std::wstring>& listed) {
    if (items.empty() || listed.empty()) return;
    std::vector<std::wstring> upper;
    upper.reserve(listed.size());
    for (const auto& l : listed) upper.push_back(UpperAscii(l));
    std::erase_if(items, [&](const std::wstring& item) {
        return std::find(upper.begin(), upper.end(), UpperAscii(item)) != upper.end();
    });
}

UsbPrinterDescription DescribeUsbPrinter(const std::wstring& deviceId, int index) {
    UsbPrinterDescription d;
    // A short ID is not parsed at all. Index 0 gives "USB Printer 1", and compatibleId stays
    // empty, so only the description can match.
    if (deviceId.size() <= 32) {
        d.description = L"USB Printer " + std::to_wstring(index + 1);
        return d;
    }
    const std::wstring mfg = GetDeviceIdField(deviceId, L"MFG");
    const std::wstring mdl = GetDeviceIdField(deviceId, L"MDL");
    d.description = GetDeviceIdField(deviceId, L"DES");
    d.compatibleId = GetDeviceIdField(deviceId, L"CID");
    std::replace(d.compatibleId.begin(), d.compatibleId.end(), L' ', L'_');
    // The description is kept only if it contains the model. With MFG "ABC", MDL "X1" and no DES
    // it becomes "ABCX1", joined without a blank. An empty model is found in anything, so DES then
    // stays.
    if (d.description.find(mdl) == std::wstring::npos) d.description = mfg + mdl;
    return d;
}

bool UsbPrinterMatches(const UsbPrinterDescription& printer, const std::wstring& model, const std::wstring& hardwareId) {
    // An empty model names no printer (it would otherwise match every one).
    if (!model.empty() && UpperAscii(printer.description).find(UpperAscii(model)) != std::wstring::npos) return true;
    // An empty compatible ID would be found in every hardware ID, hence the check first.
    return !printer.compatibleId.empty() &&
           UpperAscii(hardwareId).find(UpperAscii(printer.compatibleId)) != std::wstring::npos;
}

}  // namespace core
