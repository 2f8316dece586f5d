// The privacy button: opens the privacy-policy page in the browser.
#pragma once

#include "host/Scene.h"

class privacy : public qf::Component {
  public:
    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
    void OnTouchDown();
};
