// The back end with no window: frames are stepped as fast as the script asks, sound
// and opened pages are recorded, and each frame is painted into a display list that
// tests can read.
#pragma once

#include "host/FramePath.h"
#include "host/ScriptRunner.h"

namespace qf {

class HeadlessDriver : public ScriptDriver {
  public:
    explicit HeadlessDriver(Engine& engine) : frame_(engine) {}
    Engine& engine() override { return frame_.engine(); }
    void runFrame(float dt, const std::vector<Touch>& topLeftTouches) override;
    double realSeconds() override;
    void pause(double seconds) override;
    void key(Key k, bool down) override { frame_.key(k, down); }
    std::string focused() override { return frame_.focus().focused(); }
    const DisplayList& lastFrame() const { return frame_.picture(); }
    long redraws() const { return redraws_; }
    void setRest(bool on) { frame_.setRest(on); }

  private:
    FramePath frame_;
    long redraws_ = 0;
};

} // namespace qf
