/*
 * Game time advances only by the dt handed in, while the clock and sleep here use real time.
 */
#include "HeadlessDriver.h"

#include <chrono>
#include <thread>

namespace qf {

void HeadlessDriver::runFrame(float dt, const std::vector<Touch>& topLeftTouches) {
    if (frame_.run(dt, topLeftTouches).changed) ++redraws_;
}

// The steady clock's start is arbitrary, so only differences between readings mean anything.
double HeadlessDriver::realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void HeadlessDriver::pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace qf
