// What every step of an install does around its own work: the step log, the
// host's questions, blocking work, the count of running installs, and codes
// written for a person.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "engine/InstallHost.h"

// A code for the log: decimal, hexadecimal and the system's text for it.
std::wstring CodeWithText(DWORD code);

class TEngineSteps {
public:
    explicit TEngineSteps(IInstallHost& host) : m_host(host) {}
    TEngineSteps(const TEngineSteps&) = delete;
    TEngineSteps& operator=(const TEngineSteps&) = delete;

    [[nodiscard]] IInstallHost& Host() const noexcept { return m_host; }

    // A step for the step log and the host.
    void Log(const std::wstring& line);
    // A question or box through the host; the button chosen.
    int Ask(TPromptKind kind, const std::wstring& text, const std::wstring& caption, UINT type);
    // Work that blocks, run as the host's thread must run it.
    template <typename F>
    void Blocking(F&& work) {
        m_host.RunBlocking(work);
    }

    [[nodiscard]] bool Running() const noexcept { return m_running > 0; }
    // Marks an install as running for its whole extent (nested steps count once each).
    class TRunning {
    public:
        explicit TRunning(TEngineSteps& steps) : m_steps(steps) { ++m_steps.m_running; }
        ~TRunning() { --m_steps.m_running; }
        TRunning(const TRunning&) = delete;
        TRunning& operator=(const TRunning&) = delete;

    private:
        TEngineSteps& m_steps;
    };

private:
    IInstallHost& m_host;
    std::atomic<int> m_running{0};
};
