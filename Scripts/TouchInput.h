// Turns each touch of the frame into a named message to the object under the
// finger, and plays the tap sound when a finger lands on something.
#pragma once

#include "host/Camera.h"
#include "host/Engine.h"

#include <cstdint>
#include <vector>

class TouchInput : public qf::Component {
  public:
    std::uint32_t touchInputMask = 0;
    std::vector<qf::AudioClip> clip; // [1] is the tap sound

    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }

    const std::vector<qf::SceneObject*>& touched() const { return touchList; }

  private:
    std::vector<qf::SceneObject*> touchList;
    std::vector<qf::SceneObject*> touchesOld;
    qf::RaycastHit hit;
    std::vector<qf::AudioSource*> audio;
};
