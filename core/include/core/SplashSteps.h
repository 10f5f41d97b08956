// The splash window's steps: five pictures shown one by one with a growing
// row of dots, then the window closes itself.
#pragma once

namespace core {

class TSplashSteps {
public:
    static constexpr int kFirstInterval = 200;  // the timer's design interval, before the first step
    static constexpr int kStepInterval = 900;
    static constexpr int kFastInterval = 50;    // after a double-click on the first picture

    struct TStep {
        bool Close = false;    // the window closes; nothing else changes
        int ShowPicture = 0;   // 2 to 5: the picture made visible now; 0 none
        int Dots = 0;          // dots after the loading text
        int NextInterval = 0;  // milliseconds until the next step
    };

    // One timer event (tmrShowTimer).
    TStep Tick();
    // The double-click on the first picture (img1DblClick): the remaining
    // steps come every kFastInterval; the new interval is returned.
    int SpeedUp() {
        m_iInteve = kFastInterval;
        return m_iInteve;
    }
    [[nodiscard]] int Times() const { return m_iTimes; }

private:
    int m_iTimes = 0;
    int m_iInteve = kStepInterval;
};

}  // namespace core
