// Button handler that loads the game scene afresh.
#pragma once

#include "host/Scene.h"

class ShowInter : public qf::Component {
  public:
    void OnClickShowGameSceneButton();
};
