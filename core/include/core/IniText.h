// An INI text read once into memory, looked up with the rules of the system
// profile functions: lines end at a carriage return or a line feed; a line
// "[name]" opens a section named up to its last "]", any other line is a key
// of the current section (one without "=" has no value and reads as the
// default); sections and keys are found without regard to case, the first
// occurrence wins; a value in matching quotes loses them; blanks trimmed
// (inside the quotes too, as the installer's readers trim every value);
// values cut at 2047 characters.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProfileSource.h"

namespace core {

class TIniText : public IProfileSource {
public:
    explicit TIniText(std::wstring_view text);
    std::vector<std::wstring> SectionNames() override;
    std::wstring ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) override;

private:
    struct Key {
        std::wstring name;
        std::optional<std::wstring> value;  // trimmed; none for a line without "="
    };
    struct Section {
        std::wstring name;
        std::vector<Key> keys;
    };
    // The first section holds the lines before any section header; it has
    // no name, and neither it nor any other unnamed one is listed.
    std::vector<Section> m_sections;
};

// The longest value the profile functions hand out (a 2048-character buffer).
inline constexpr size_t kIniValueLimit = 2047;

}  // namespace core
