// Level-gated debug output of the plug-in ("UIDLL:" lines on the debugger output).
#pragma once

namespace drvpage {

enum DebugLevel : int {
    DBG_VERBOSE = 1,
    DBG_TERSE = 2,
    DBG_WARNING = 3,
    DBG_ERROR = 4,
    DBG_RIP = 5,
};

// Messages below this level are not written.
inline constexpr int DebugThreshold = DBG_WARNING;

// Formats into 261 characters (cut at 260) and writes it even when cut;
// false when the text was cut or could not be formatted.
bool EmitDebugText(const wchar_t* format, ...) noexcept;
// Narrow twin: grows its buffer from 1024 usable bytes by doubling, at most
// ten tries, then writes what it has.
bool EmitDebugTextA(const char* format, ...) noexcept;

// The fatal check: "RIP <file> (<line>): " and a line feed. Never breaks into
// a debugger; the caller carries on.
void RipCheck(const char* file, int line) noexcept;

}  // namespace drvpage

#define DRV_DBG(level, ...) \
    do { \
        if ((level) >= ::drvpage::DebugThreshold) ::drvpage::EmitDebugText(__VA_ARGS__); \
    } while (0)
#define VERBOSE(...) DRV_DBG(::drvpage::DBG_VERBOSE, __VA_ARGS__)
#define TERSE(...) DRV_DBG(::drvpage::DBG_TERSE, __VA_ARGS__)
#define WARNING(...) DRV_DBG(::drvpage::DBG_WARNING, __VA_ARGS__)
#define ERR(...) DRV_DBG(::drvpage::DBG_ERROR, __VA_ARGS__)
#define RIP_CHECK() ::drvpage::RipCheck(__FILE__, __LINE__)
