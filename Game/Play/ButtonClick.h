// A button's click: a touch that lands on the button's object calls what the scene
// bound to it, as a UI button calls its click handler. It adds nothing of its own.
#pragma once

#include "host/Callback.h"
#include "host/Scene.h"

class ButtonClick : public qf::Component {
  public:
    // A scene value: what a click calls, bound to the object it acts on.
    qf::Callback<void()> onClick;

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
};
