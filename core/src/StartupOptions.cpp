// The installer's command line and its language tables.
#include "core/StartupOptions.h"

#include <algorithm>

#include "core/AsciiText.h"

namespace core {
namespace {

enum class Chinese { None, Traditional, Simplified };

Chinese ChineseKind(uint16_t langId) {
    switch (langId) {
    case 0x0404:  // Taiwan
    case 0x0C04:  // Hong Kong
    case 0x1404:  // Macao
        return Chinese::Traditional;
    case 0x0804:  // People's Republic of China
    case 0x1004:  // Singapore
        return Chinese::Simplified;
    default:
        return Chinese::None;
    }
}

}  // namespace

StartupOptions ParseStartupOptions(const std::vector<std::wstring>& params) {
    StartupOptions o;
    if (!params.empty()) {
        const std::wstring first = UpperAscii(params[0]);
        if (first == L"EN" || first == L"SC" || first == L"TC") o.language = params[0];
    }
    if (params.size() >= 2) o.managerMode = SameTextAscii(params[1], L"MANAGER");
    return o;
}

std::wstring GetLangResourceSuffix(const std::wstring& separator, const std::wstring& language, uint16_t sysLangId) {
    if (!language.empty()) {
        const std::wstring l = UpperAscii(language);
        if (l == L"SC") return separator + L"CN";
        if (l == L"TC") return separator + L"CHT";
        return separator + L"EN";
    }
    switch (ChineseKind(sysLangId)) {
    case Chinese::Traditional: return separator + L"CHT";
    case Chinese::Simplified: return separator + L"CN";
    case Chinese::None: break;
    }
    return separator + L"EN";
}

std::wstring GetLangKeySuffix(uint16_t sysLangId) {
    switch (ChineseKind(sysLangId)) {
    case Chinese::Traditional: return L"TC";
    case Chinese::Simplified: return L"SC";
    case Chinese::None: break;
    }
    return L"EN";
}

}  // namespace core
