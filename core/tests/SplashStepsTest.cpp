// The splash window's timing: steps, dots, pictures and the double-click speed-up.
#include "core/SplashSteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Seen {
    int at;       // milliseconds since the window was shown
    int dots;     // 0: the window closes
    int picture;  // picture made visible, 0 none
};

// Runs the timer as the window does: first after the design interval, then
// after each step's interval; `speedUpAt` double-clicks after that step.
std::vector<Seen> RunTimer(int speedUpAfterStep = -1) {
    core::TSplashSteps steps;
    std::vector<Seen> seen;
    int at = core::TSplashSteps::kFirstInterval;
    for (int n = 0; n < 10; ++n) {
        const auto step = steps.Tick();
        if (step.Close) {
            seen.push_back({at, 0, 0});
            break;
        }
        seen.push_back({at, step.Dots, step.ShowPicture});
        int interval = step.NextInterval;
        if (n == speedUpAfterStep) interval = steps.SpeedUp();
        at += interval;
    }
    return seen;
}

TEST(SplashSteps, Timing) {
    struct Case {
        const char* name;
        int speedUpAfterStep;
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        {"left alone: dots at 0.2, 1.1, 2.0, 2.9, 3.8 s, closed at 4.7 s", -1,
         {{200, 1, 0}, {1100, 2, 2}, {2000, 3, 3}, {2900, 4, 4}, {3800, 5, 5}, {4700, 0, 0}}},
        {"double-click after the first step: the rest at 50 ms", 0,
         {{200, 1, 0}, {250, 2, 2}, {300, 3, 3}, {350, 4, 4}, {400, 5, 5}, {450, 0, 0}}},
        {"double-click after the third step", 2,
         {{200, 1, 0}, {1100, 2, 2}, {2000, 3, 3}, {2050, 4, 4}, {2100, 5, 5}, {2150, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto seen = RunTimer(c.speedUpAfterStep);
        ASSERT_EQ(seen.size(), c.expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].at, c.expected[i].at);
            EXPECT_EQ(seen[i].dots, c.expected[i].dots);
            EXPECT_EQ(seen[i].picture, c.expected[i].picture);
        }
    }
}

TEST(SplashSteps, ClosingStartsTheCountAgain) {
    core::TSplashSteps steps;
    for (int i = 0; i < 5; ++i) steps.Tick();
    EXPECT_TRUE(steps.Tick().Close);
    EXPECT_EQ(steps.Times(), 0);
    EXPECT_EQ(steps.Tick().Dots, 1);
}

}  // namespace
