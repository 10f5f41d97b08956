// What every step of an install does around its own work.
#include "engine/EngineSteps.h"

#include "system/StepLog.h"
#include "win/Text.h"

std::wstring CodeWithText(DWORD code) { return win::codeWithText(code); }

void TEngineSteps::Log(const std::wstring& line) {
    steplog::Write(line);
    m_host.Log(line);
}

int TEngineSteps::Ask(TPromptKind kind, const std::wstring& text, const std::wstring& caption, UINT type) {
    return m_host.Ask({kind, text, caption, type});
}
