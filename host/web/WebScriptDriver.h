// Scripts played against the live page (the developer's page: window.quadflip.run):
// the runner's frames, keys and positions go through the page's own host, so a script
// meets the game exactly as the player's input does.
#pragma once

#include "host/ScriptRunner.h"
#include "host/web/WebHost.h"

namespace qf::web {

class WebScriptDriver : public ScriptDriver {
  public:
    explicit WebScriptDriver(WebHost& host) : host_(host) {}
    Engine& engine() override { return host_.engine(); }
    void runFrame(float dt, const std::vector<Touch>& topLeftTouches) override;
    float pixelRatio() const override { return host_.pixelRatio(); }
    void screenOrigin(float& x, float& y) const override { host_.screenOrigin(x, y); }
    void key(Key k, bool down) override;
    std::string focused() override { return host_.focused(); }

  private:
    WebHost& host_;
};

} // namespace qf::web
