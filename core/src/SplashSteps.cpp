// The splash window's steps.
#include "core/SplashSteps.h"

namespace core {

// From a count of 0, five ticks show 1 to 5 dots, with pictures 2 to 5 from the second; the sixth
// closes and resets.
TSplashSteps::TStep TSplashSteps::Tick() {
    TStep step;
    if (m_iTimes == 5) {
        m_iTimes = 0;
        step.Close = true;
        return step;
    }
    if (m_iTimes >= 1 && m_iTimes <= 4) step.ShowPicture = m_iTimes + 1;
    step.Dots = m_iTimes + 1;
    step.NextInterval = m_iInteve;
    ++m_iTimes;
    return step;
}

}  // namespace core
