#include "TouchInput.h"

#include <algorithm>

void TouchInput::start() {
    audio = gameObject().getComponents<qf::AudioSource>();
}

void TouchInput::update() {
    const std::vector<qf::Touch>& touches = engine().touches();
    if (touches.size() < 1) return;
    touchesOld = touchList;
    touchList.clear();
    qf::Camera* cam = gameObject().getComponent<qf::Camera>();
    for (const qf::Touch& t : touches) {
        if (!cam) break;
        qf::Ray ray = cam->screenPointToRay({t.x, t.y, 0.0f});
        if (!engine().raycast(ray, touchInputMask, hit)) continue;
        qf::SceneObject* target = hit.object;
        touchList.push_back(target);
        if (t.phase == qf::TouchPhase::Began) {
            qf::sendNamedMessage(*target, kTouchDown, hit.point);
            if (!audio.empty() && clip.size() > 1) audio[0]->playOneShot(clip[1]);
        }
        if (t.phase == qf::TouchPhase::Ended) qf::sendNamedMessage(*target, kTouchUp, hit.point);
        if (t.phase == qf::TouchPhase::Stationary || t.phase == qf::TouchPhase::Moved)
            qf::sendNamedMessage(*target, kTouchStay, hit.point);
        if (t.phase == qf::TouchPhase::Canceled)
            qf::sendNamedMessage(*target, kTouchExit, hit.point);
    }
    for (qf::SceneObject* old : touchesOld)
        if (std::find(touchList.begin(), touchList.end(), old) == touchList.end())
            qf::sendNamedMessage(*old, kTouchExit, hit.point);
}
