#include "HeadlessDriver.h"

namespace qf {

void HeadlessDriver::runFrame(float dt, const std::vector<Touch>& topLeftTouches) {
    engine_.step(dt, routeTouches(engine_, topLeftTouches));
    DisplayList now = paint(engine_);
    if (now != last_) {
        last_ = std::move(now);
        ++redraws_;
    }
}

} // namespace qf
