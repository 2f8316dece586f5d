// The restart button: asks for an interstitial, and while the board is live lays
// the current level's starting board out again.
#pragma once

#include "host/Scene.h"

class IntiAdmob;

class LvlReload : public qf::Component {
  public:
    IntiAdmob* interstitialAd = nullptr;

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
    void OnTouchDown();
};
