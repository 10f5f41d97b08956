// An INI text read once into memory, looked up with the rules of the system
// profile functions: sections and keys without regard to case, the first
// occurrence wins, a value in matching quotes loses them, blanks trimmed
// (inside the quotes too, as the installer's readers trim every value),
// values cut at 2047 characters.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ProfileSource.h"

namespace core {

class TIniText : public IProfileSource {
public:
    explicit TIniText(std::wstring_view text);
    std::vector<std::wstring> SectionNames() override;
    std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) override;

private:
    struct Section {
        std::wstring name;
        std::vector<std::pair<std::wstring, std::wstring>> values;  // key, raw value (trimmed)
    };
    std::vector<Section> m_sections;
};

// The longest value the profile functions hand out (a 2048-character buffer).
inline constexpr size_t kIniValueLimit = 2047;

}  // namespace core
