// What the configuration readers need of an INI file: its section names and
// string values with the system profile functions' rules.
#pragma once
#include <string>
#include <vector>

namespace core {

class IProfileSource {
public:
    virtual ~IProfileSource() = default;
    // Section names in file order.
    virtual std::vector<std::wstring> SectionNames() = 0;
    // The value of a key, trimmed and without enclosing quotes; `def` when
    // the key is missing, an empty text when it is present but empty.
    virtual std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) = 0;
};

// An integer as the INI readers take it: decimal, or hexadecimal behind "$"
// or "0x"; any other text gives `def`.
int ParseIniInteger(const std::wstring& text, int def);

int ReadIniInteger(IProfileSource& ini, const std::wstring& section, const std::wstring& key, int def);
// Booleans are integers: 0 is false, any other number true; words give `def`.
bool ReadIniBool(IProfileSource& ini, const std::wstring& section, const std::wstring& key, bool def);

// Blanks (space and tab) removed from both ends.
std::wstring TrimBlanks(const std::wstring& s);

}  // namespace core
