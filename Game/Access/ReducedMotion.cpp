#include "ReducedMotion.h"

#include "Scripts/LvlChanger.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/MainLerp.h"
#include "Scripts/quad.h"

#include "host/Engine.h"

bool ReducedMotion::idle() const {
    return !engine().reducedMotion() || (titleDone_ && !LvlChanger::LvlChangerEnabler);
}

void ReducedMotion::update() {
    if (!engine().reducedMotion()) return;
    if (!titleDone_ && title) {
        // Where the title's fades end: every letter in the selected colour (the fades'
        // routines then find them there and end, the last one leaving its follower as is).
        titleDone_ = true;
        for (qf::SceneObject* g : {title->g1, title->g2, title->g3, title->g4, title->g5})
            if (g) g->renderer.material.color = quad::sc;
    }
    if (!LvlChanger::LvlChangerEnabler || !mover) return;
    if (const qf::Vec3* to = LvlChanger::targetFor(LvlChangerTrigger::changeNo))
        mover->position = *to;
}
