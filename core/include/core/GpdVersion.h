// Printer-description (GPD) version lines, dotted versions and their comparison.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The version a GPD line carries: the line must start with
// *GPDFileVersion: followed by a blank and a double quote; the version is the
// text up to the next double quote within the following 10 characters, so a
// version of 10 characters or more reads as empty. Nothing when the line is
// not a version line.
std::optional<std::string> GpdVersionOfLine(std::string_view line);

// The version of a whole GPD file (its bytes): of all version lines, the last
// one counts. Lines end at CR LF, CR or LF. Nothing when there is none.
std::optional<std::string> GpdFileVersion(std::string_view text);

// Splits a version such as 1.0.0.7 as the installer's delimited-text reader
// does: at "." and at blanks or control characters, with text in double
// quotes kept together (a doubled quote inside stands for one).
std::vector<std::wstring> SplitDottedVersion(std::wstring_view version);

// A decimal integer as the platform's string-to-integer conversion reads it
// (leading blanks, one sign, digits, within 32 bits); nothing otherwise.
std::optional<int> ParseVersionComponent(std::wstring_view text);

// Installed against required version, component by component over the
// shorter list: the first pair that differs decides. Equal pairs, or no
// installed version, mean "not older". A compared component that is not an
// integer stops the comparison: `badComponent` names it.
struct VersionAge {
    bool older = false;
    std::optional<std::wstring> badComponent;
};
VersionAge CompareInstalledVersion(std::wstring_view installed, std::wstring_view required);

// Whether a key of an INF models section names the model: the model's name
// in double quotes or the name itself, exactly.
bool InfKeyNamesModel(std::wstring_view key, std::wstring_view model);

}  // namespace core
