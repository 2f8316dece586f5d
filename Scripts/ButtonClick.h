// A button's click: a touch that lands on the button's object calls what the scene
// bound to it, as a UI button calls its click handler. It adds nothing of its own.
#pragma once

#include "host/Scene.h"

class ButtonClick : public qf::Component {
  public:
    // What a click calls: a plain function and the object it acts on.
    struct Handler {
        void (*call)(void* target) = nullptr;
        void* target = nullptr;
    };
    Handler onClick; // a scene value: the handler the button is bound to

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
};
