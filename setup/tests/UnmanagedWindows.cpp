// This test program's windows are left unmanaged as the installer's are
// (SetupProcess.h). Wine reads the setting at process start, so it takes
// effect from the second test process in a fresh prefix on.
#include "SetupProcess.h"

namespace {

const bool g_unmanagedWindows = setuptest::LeaveWindowsOfUnmanaged(L"setup_tests.exe");

}  // namespace
