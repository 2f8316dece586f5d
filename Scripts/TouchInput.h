// Turns each touch of the frame into a named message to the object under the
// finger, and plays the tap sound when a finger lands on something.
#pragma once

#include "host/Camera.h"
#include "host/Engine.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TouchInput : public qf::Component {
  public:
    // The messages sent to the object under a finger, each with the hit point.
    static constexpr std::string_view kTouchDown = "OnTouchDown"; // the finger lands
    static constexpr std::string_view kTouchStay = "OnTouchStay"; // it rests or moves
    static constexpr std::string_view kTouchUp = "OnTouchUp";     // it lifts
    static constexpr std::string_view kTouchExit = "OnTouchExit"; // it leaves, or is cancelled

    static bool isTouchDown(std::string_view message);

    // The message handler of a component that answers only a landing finger: runs
    // `act` for kTouchDown, and says whether the message was that one.
    template <class Act> static bool whenTouchDown(std::string_view message, Act&& act) {
        if (!isTouchDown(message)) return false;
        act();
        return true;
    }

    std::uint32_t touchInputMask = 0;
    std::vector<qf::AudioClip> clip; // [1] is the tap sound

    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }
    bool idle() const override { return true; } // it acts on touches only

    const std::vector<qf::SceneObject*>& touched() const { return touchList; }

  private:
    std::vector<qf::SceneObject*> touchList;
    std::vector<qf::SceneObject*> touchesOld;
    qf::RaycastHit hit;
    std::vector<qf::AudioSource*> audio;
};
