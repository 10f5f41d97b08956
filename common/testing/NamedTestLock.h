// Test helper: serialises tests of one kind across test processes, which
// ctest runs side by side in one prefix.
#pragma once
#include <windows.h>

#include "win/Handle.h"

namespace testenv {

// Holds the named mutex (a name of the prefix's, such as "Local\\...") from
// its making to its end; waits up to two minutes for it, then goes on. A
// thread that holds it may take it again. A holder that died leaves it
// abandoned, which the next taker owns.
class NamedTestLock {
public:
    explicit NamedTestLock(const wchar_t* name) : m_mutex(::CreateMutexW(nullptr, FALSE, name)) {
        if (m_mutex) {
            const DWORD wait = ::WaitForSingleObject(m_mutex.get(), 120000);
            m_owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        }
    }
    ~NamedTestLock() {
        if (m_owned) ::ReleaseMutex(m_mutex.get());
    }
    NamedTestLock(const NamedTestLock&) = delete;
    NamedTestLock& operator=(const NamedTestLock&) = delete;

private:
    win::KernelHandle m_mutex;
    bool m_owned = false;
};

}  // namespace testenv
