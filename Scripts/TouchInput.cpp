/*
 * Casts a ray from the camera through each touch, sends the object it hits the message for the
 * touch's phase, then sends an exit message to objects that dropped out of the touched list. A
 * frame without touches returns before the lists change, so the comparison is with the last frame
 * that had some.
 */
#include "TouchInput.h"

#include <algorithm>

bool TouchInput::isTouchDown(std::string_view message) {
    return message == kTouchDown;
}

void TouchInput::start() {
    audio = gameObject().getComponents<qf::AudioSource>();
}

void TouchInput::update() {
    const std::vector<qf::Touch>& touches = engine().touches();
    if (touches.empty()) return;
    touchesOld.swap(touchList);
    touchList.clear();
    qf::Camera* cam = gameObject().getComponent<qf::Camera>();
    // The message of each phase, in the order of qf::TouchPhase.
    static constexpr std::string_view kByPhase[] = {kTouchDown, kTouchStay, kTouchStay, kTouchUp,
                                                    kTouchExit};
    for (const qf::Touch& t : touches) {
        if (!cam) break;
        qf::Ray ray = cam->screenPointToRay({t.x, t.y, 0.0f});
        // A touch that hits nothing adds no object, which is how a finger sliding off a tile leads
        // to the exit message below.
        if (!engine().raycast(ray, touchInputMask, hit)) continue;
        qf::SceneObject* target = hit.object;
        touchList.push_back(target);
        qf::sendNamedMessage(*target, kByPhase[static_cast<int>(t.phase)], hit.point);
        if (t.phase == qf::TouchPhase::Began && !audio.empty() && clip.size() > 1)
            audio[0]->playOneShot(clip[1]);
    }
    for (qf::SceneObject* old : touchesOld)
        if (std::find(touchList.begin(), touchList.end(), old) == touchList.end())
            qf::sendNamedMessage(*old, kTouchExit, hit.point);
}
