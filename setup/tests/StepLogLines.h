// The installer's step log read back: each line's stamp and its text.
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "win/Files.h"
#include "win/Text.h"

namespace setuptest {

// ReadStepLog turns a UTF-8 log into these records in file order, leaving out lines without a full
// stamp; a file that cannot be read gives an empty list, just as an empty log does.
struct TStepLine {
    double ms = 0;      // the stamp, as local time in milliseconds
    std::wstring text;  // the step, without its stamp
};

inline std::vector<TStepLine> ReadStepLog(const std::wstring& path) {
    std::string bytes;
    std::vector<TStepLine> lines;
    if (!win::ReadWholeFile(path, bytes)) return lines;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    const std::wstring text = win::fromUtf8(bytes);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(L"\r\n", at);
        // A last line without a line break still counts; end + 2 then lies past the text and ends
        // the loop.
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(at, end - at);
        unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        // "YYYY-MM-DD hh:mm:ss.mmm  " and the step
        if (line.size() > 25 &&
            std::swscanf(line.c_str(), L"%4u-%2u-%2u %2u:%2u:%2u.%3u", &y, &mo, &d, &h, &mi, &s, &ms) == 7) {
            const SYSTEMTIME t = {static_cast<WORD>(y), static_cast<WORD>(mo), 0,
                                  static_cast<WORD>(d), static_cast<WORD>(h),  static_cast<WORD>(mi),
                                  static_cast<WORD>(s), static_cast<WORD>(ms)};
            FILETIME f{};
            ::SystemTimeToFileTime(&t, &f);
            // FILETIME counts units of 100 ns, so dividing by 10000 gives milliseconds: stamps 25
            // ms apart differ by 250000 units, hence 25.0.
            const double stamp =
                static_cast<double>((static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
            lines.push_back({stamp / 10000.0, line.substr(25)});
        }
        at = end + 2;
    }
    return lines;
}

}  // namespace setuptest
