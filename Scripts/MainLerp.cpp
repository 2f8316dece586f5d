/*
 * Fades five objects to quad::sc with four routines that start together but wait different times
 * before their first step. On each frame a routine blends the present colour, not the first one,
 * toward the target, so the change slows as it gets near, and colorsEqual ends the loop.
 */
#include "MainLerp.h"

#include "quad.h"

#include "host/Engine.h"

void MainLerp::start() {
    startRoutine(lerping());
    startRoutine(lerping2());
    startRoutine(lerping3());
    startRoutine(lerping4());
}

qf::Rgba MainLerp::stepped(const qf::Rgba& c) const {
    return qf::lerpColor(c, quad::sc, engine().deltaTime());
}

static qf::Rgba& colorOf(qf::SceneObject* o) {
    return o->renderer.material.color;
}

qf::DelayedRoutine MainLerp::lerping() {
    co_await qf::WaitForSeconds{0.1f};
    while (!qf::colorsEqual(colorOf(g1), quad::sc)) {
        colorOf(g1) = stepped(colorOf(g1));
        co_await qf::NextFrame{};
    }
}

qf::DelayedRoutine MainLerp::lerping2() {
    co_await qf::WaitForSeconds{0.7f};
    while (!qf::colorsEqual(colorOf(g2), quad::sc)) {
        colorOf(g2) = stepped(colorOf(g2));
        co_await qf::NextFrame{};
    }
}

// g3 follows g1: every pass it takes g1's colour moved one step on.
qf::DelayedRoutine MainLerp::lerping3() {
    co_await qf::WaitForSeconds{0.6f};
    while (!qf::colorsEqual(colorOf(g3), quad::sc)) {
        // Once g1 has arrived its colour stays put, so this loop soon ends too.
        colorOf(g3) = stepped(colorOf(g1));
        co_await qf::NextFrame{};
    }
}

// g5 runs one step ahead of g4 and is never tested itself.
qf::DelayedRoutine MainLerp::lerping4() {
    co_await qf::WaitForSeconds{0.9f};
    while (!qf::colorsEqual(colorOf(g4), quad::sc)) {
        colorOf(g4) = stepped(colorOf(g4));
        // Reads g4 after the line above has moved it; in the other order both would get the same
        // colour.
        colorOf(g5) = stepped(colorOf(g4));
        co_await qf::NextFrame{};
    }
}
