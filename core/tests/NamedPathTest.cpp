// Device, pipe and mail-slot names are told from files by the name alone.
#include "core/NamedPath.h"

#include <gtest/gtest.h>

namespace {

// Only the spelling of each path is put to NamesDeviceOrPipe; the test creates no file, pipe or
// device for it.
TEST(NamedPath, DevicesPipesAndFiles) {
    struct Case {
        const wchar_t* path;
        // The answer wanted. It is true for a relative path as well, so true means "do not treat
        // as a plain file", while an empty path gives false.
        bool device;
    };
    const Case cases[] = {
        {L"C:\\logs\\install.log", false},
        {L"c:/logs/listing.json", false},
        {L"\\\\server\\share\\install.log", false},
        {L"\\\\?\\C:\\logs\\install.log", false},
        {L"\\\\?\\UNC\\server\\share\\x.log", false},
        {L"C:\\logs\\console.log", false},     // only the whole base name counts
        {L"C:\\logs\\com10.txt", false},
        {L"C:\\logs\\nullify", false},
        {L"\\\\.\\pipe\\orvandel", true},
        {L"//./pipe/orvandel", true},
        {L"\\\\.\\C:", true},
        {L"\\\\.\\PhysicalDrive0", true},
        {L"\\\\?\\pipe\\orvandel", true},
        {L"\\\\?\\Volume{0b2c1e6a-0000-0000-0000-100000000000}\\x.log", true},
        {L"\\??\\C:\\x.log", false},
        {L"\\\\server\\pipe\\orvandel", true},
        {L"\\\\server\\PIPE", true},
        {L"\\\\server\\mailslot\\x", true},
        {L"\\\\?\\UNC\\server\\pipe\\x", true},
        {L"C:\\logs\\NUL", true},
        {L"C:\\logs\\nul.txt", true},
        {L"C:\\logs\\Con .log", true},
        {L"C:\\logs\\aux...", true},
        {L"C:\\logs\\lpt1.json", true},
        {L"C:\\logs\\COM\u00B9", true},
        {L"C:\\logs\\conout$", true},
        {L"logs\\relative.log", true},          // not made absolute: refused
        {L"", false},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the path is printed to tell which
    // row failed.
    for (const auto& c : cases) EXPECT_EQ(core::NamesDeviceOrPipe(c.path), c.device) << c.path;
}

}  // namespace
