// A program a test starts, together with every process it starts in turn,
// all ended when the test lets go of it.
#pragma once
#include <windows.h>

#include <string>

#include "win/Handle.h"

namespace testenv {

// A job object that ends its processes when it goes: a program of a test
// that failed half-way (its bridge, its printer UI, a folder window it
// opened) cannot live on into the next test holding the install lock, a
// queue of the spooler or the display. Processes started by a member join
// the job with it.
class TProcessTree {
public:
    TProcessTree() {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (m_job) ::SetInformationJobObject(m_job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    ~TProcessTree() { EndAll(); }
    TProcessTree(const TProcessTree&) = delete;
    TProcessTree& operator=(const TProcessTree&) = delete;

    // CreateProcessW into the job: the process joins before its first
    // instruction, so nothing it starts can escape. False when it did not
    // start (the thread's last error says why).
    bool Start(const std::wstring& exe, std::wstring commandLine, bool inheritHandles, DWORD flags, void* environment,
               const std::wstring& folder, STARTUPINFOW& si, PROCESS_INFORMATION& pi) {
        if (!::CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, inheritHandles, flags | CREATE_SUSPENDED,
                              environment, folder.empty() ? nullptr : folder.c_str(), &si, &pi))
            return false;
        if (m_job && !::AssignProcessToJobObject(m_job.get(), pi.hProcess)) {
            const DWORD e = ::GetLastError();
            ::TerminateProcess(pi.hProcess, 99);
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
            pi = {};
            ::SetLastError(e);
            return false;
        }
        if (!(flags & CREATE_SUSPENDED)) ::ResumeThread(pi.hThread);
        return true;
    }

    // Ends every process of the tree that still runs.
    void EndAll() noexcept {
        if (m_job) ::TerminateJobObject(m_job.get(), 99);
    }

private:
    win::KernelHandle m_job{::CreateJobObjectW(nullptr, nullptr)};
};

}  // namespace testenv
