#pragma once

#include <cstddef>

namespace tarvo::ui {

// The platform's alert sounds. Headless, a sound is only counted, so tests can tell what was played.
class SystemSound {
  public:
    SystemSound() = delete;

    static void playAlertSound(unsigned soundID);
    // How often `soundID` was played since the last reset.
    static std::size_t playCount(unsigned soundID);
    static std::size_t totalPlayCount();
    static void resetCounts();
};

}  // namespace tarvo::ui
