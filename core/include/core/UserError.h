// Errors whose text is shown to the user as it stands.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace core {

// An error whose text is shown to the user as it stands.
class EUserError : public std::runtime_error {
public:
    explicit EUserError(std::wstring message) : std::runtime_error("error shown to the user"), m_message(std::move(message)) {}
    const std::wstring& Message() const noexcept { return m_message; }

private:
    std::wstring m_message;
};

// An operating-system failure let through to the user: the system's error
// code and a text a person can read.
class EOSError : public EUserError {
public:
    EOSError(uint32_t code, std::wstring message) : EUserError(std::move(message)), m_dwCode(code) {}
    uint32_t ErrorCode() const noexcept { return m_dwCode; }

private:
    uint32_t m_dwCode;
};

}  // namespace core
