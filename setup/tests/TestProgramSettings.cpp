// Settings of the test prefix this test program makes at its start: its
// windows are left unmanaged as the installer's are, and the dialog font is
// linked to the CJK font. Wine reads both when a program starts, so they
// take effect for the programs started from here on (the window setting
// from this program's second run in a fresh prefix). And each test takes a
// turn of its own name in the prefix.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/NamedTestLock.h"
#include "testing/WineTestEnv.h"
#include "win/Text.h"

namespace {

const bool g_unmanagedWindows = testenv::LeaveWindowsOfUnmanaged(L"setup_tests.exe");
const bool g_cjkLink = testenv::LinkDialogFontToCjk();

// The 64-bit prefix runs each test of both flavours, and ctest, ordering by
// cost, tends to start the two together: they install the same model, make
// the same staging folder and list each other's queues and ports. A test
// waits until the same test of the other flavour has ended (a named mutex
// is the prefix's own, so the 32-bit prefix's run goes on beside them).
class TSameTestTurn final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override {
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        m_turn = std::make_unique<testenv::NamedTestLock>((L"Local\\OrvandelTest." + win::fromUtf8(name)).c_str());
    }
    void OnTestEnd(const testing::TestInfo&) override { m_turn.reset(); }

    std::unique_ptr<testenv::NamedTestLock> m_turn;
};

const bool g_sameTestTurn = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TSameTestTurn);  // the listener list owns it
    return true;
}();

}  // namespace
