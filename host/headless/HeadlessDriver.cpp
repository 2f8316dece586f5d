#include "HeadlessDriver.h"

namespace qf {

void HeadlessDriver::runFrame(float dt, const std::vector<Touch>& topLeftTouches) {
    if (frame_.run(dt, topLeftTouches).changed) ++redraws_;
}

} // namespace qf
