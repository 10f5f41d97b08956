// Name lists sorted and searched without regard to case.
#include "system/NameList.h"

#include <windows.h>

#include <algorithm>

int CompareNames(const std::wstring& a, const std::wstring& b) {
    // CompareStringW answers 1, 2 or 3, so taking away CSTR_EQUAL (2) leaves -1, 0 or 1.
    return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                            static_cast<int>(b.size())) - CSTR_EQUAL;
}

void SortNames(std::vector<std::wstring>& names) {
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return CompareNames(a, b) < 0; });
    // std::unique drops only neighbours, so the sort has to come first and use the same
    // comparison. Of "LPT1:" and "lpt1:" one spelling stays, and std::sort does not promise which.
    names.erase(std::unique(names.begin(), names.end(), [](const auto& a, const auto& b) { return CompareNames(a, b) == 0; }),
                names.end());
}

int IndexOfName(const std::vector<std::wstring>& names, const std::wstring& name) {
    // A linear search, so the list need not be sorted.
    for (size_t i = 0; i < names.size(); ++i)
        if (CompareNames(names[i], name) == 0) return static_cast<int>(i);
    return -1;
}

std::wstring UpperText(std::wstring text) {
    if (!text.empty()) ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}
