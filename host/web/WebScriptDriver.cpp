/*
 * Passes scripted frames and key changes straight to the host, which must outlive this driver.
 */
#include "WebScriptDriver.h"

namespace qf::web {

void WebScriptDriver::runFrame(float dt, const std::vector<Touch>& topLeftTouches) {
    host_.runFrame(dt, topLeftTouches);
}

void WebScriptDriver::key(Key k, bool down) {
    host_.key(k, down);
}

} // namespace qf::web
