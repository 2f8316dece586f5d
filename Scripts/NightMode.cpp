/*
 * Switches the camera between a dark and a light background and activates the switch face that
 * belongs to the mode. start applies the stored mode; a touch reads the current background and
 * goes to the other one. darkMode and lightMode both store their choice.
 */
#include "NightMode.h"

#include "Game/Rules/StoreKeys.h"
#include "TouchInput.h"

#include "host/Engine.h"

#include <cassert>

void NightMode::start() {
    assert(cam && night_mode && light_mode && "the switch is given its camera and both faces");
    startRoutine(lerping());
    applyStored();
}

void NightMode::applyStored() {
    scr_mode = engine().prefs().getInt(StoreKeys::kMode, 0);
    // Any stored value but 1 shows light, and lightMode then writes 0 over it.
    if (scr_mode == 1)
        darkMode();
    else
        lightMode();
}

bool NightMode::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] { OnTouchDown(); });
}

void NightMode::OnTouchDown() {
    // The camera's background is the live mode: white goes dark, anything else light.
    if (qf::colorsEqual(cam->backgroundColor, kLight))
        darkMode();
    else
        lightMode();
}

void NightMode::darkMode() {
    cam->backgroundColor = kDark;
    night_mode->active = false;
    light_mode->active = true;
    engine().prefs().setInt(StoreKeys::kMode, 1);
}

void NightMode::lightMode() {
    cam->backgroundColor = kLight;
    night_mode->active = true;
    light_mode->active = false;
    engine().prefs().setInt(StoreKeys::kMode, 0);
}

qf::DelayedRoutine NightMode::lerping() {
    co_await qf::WaitForSeconds{0.9f};
    // Both faces become visible, as a later touch may activate either one.
    night_mode->renderer.visible = true;
    light_mode->renderer.visible = true;
}
