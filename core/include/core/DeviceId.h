// IEEE 1284 device-ID fields, the USB printer description and match, and the queue-name list filters.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace core {

// The device ID in a printer's answer to the USB printing class's get-ID
// request, of which `returned` bytes arrived: two big-endian bytes give the
// answer's length (counting themselves, cut to what arrived), the ID
// follows and ends early at a zero byte. Empty when fewer than two bytes
// arrived or the length is below 2.
std::string DecodeDeviceIdAnswer(const unsigned char* answer, size_t returned);

// Value of KEY in a device ID such as "MFG:ABC;MDL:X 1;": the text after the
// first "KEY:" (case-sensitive, anywhere in the ID) up to the next ";" or the
// end. Empty when the key is missing or its value is empty.
std::wstring GetDeviceIdField(const std::wstring& deviceId, const std::wstring& key);

// Keeps only the items that start with the prefix, compared upper-cased. An
// empty prefix matches nothing, so it empties the list.
void KeepItemsWithPrefix(std::vector<std::wstring>& items, const std::wstring& prefix);

// A queue's name as the lists hold it: a name that ends in " on " and the
// queue's own port (compared upper-cased) loses that tail; any other " on "
// is part of the name ("Orvandel TH-80 on desk").
std::wstring QueueNameWithoutPort(const std::wstring& name, const std::wstring& port);

// Removes every item that also occurs in `listed`, compared upper-cased.
void RemoveListedItems(std::vector<std::wstring>& items, const std::vector<std::wstring>& listed);

// How an attached USB printer is described to the installer and the manager.
struct UsbPrinterDescription {
    std::wstring description;   // DES, or MFG + MDL, or "USB Printer n"
    std::wstring compatibleId;  // CID with spaces written as "_"; empty for a short ID
};

// A device ID of 32 characters or fewer counts as absent; the printer is then
// "USB Printer n" with n = index + 1.
UsbPrinterDescription DescribeUsbPrinter(const std::wstring& deviceId, int index);

// True when the description names the model, or the compatible ID occurs in
// the hardware ID; both as substrings, upper-cased.
bool UsbPrinterMatches(const UsbPrinterDescription& printer, const std::wstring& model, const std::wstring& hardwareId);

}  // namespace core
