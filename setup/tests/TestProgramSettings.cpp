// Settings of the test prefix this test program makes at its start: its
// windows are left unmanaged as the installer's are, and the dialog font is
// linked to the CJK font. Wine reads both when a program starts, so they
// take effect for the programs started from here on (the window setting
// from this program's second run in a fresh prefix).
#include "testing/WineTestEnv.h"

namespace {

const bool g_unmanagedWindows = testenv::LeaveWindowsOfUnmanaged(L"setup_tests.exe");
const bool g_cjkLink = testenv::LinkDialogFontToCjk();

}  // namespace
