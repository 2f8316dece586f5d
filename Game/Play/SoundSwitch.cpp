/*
 * Loading the stored choice and flipping it on a touch both end in show(), which sets the engine's
 * sound and the label together.
 */
#include "SoundSwitch.h"

#include "Game/Rules/StoreKeys.h"
#include "Scripts/TouchInput.h"

#include "host/Engine.h"
#include "host/Language.h"

void SoundSwitch::start() {
    applyStored();
}

void SoundSwitch::applyStored() {
    // Any stored number but 0 counts as on.
    show(engine().prefs().getInt(StoreKeys::kSound, 1) != 0);
}

bool SoundSwitch::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] { toggle(); });
}

void SoundSwitch::toggle() {
    // Flips the engine's present state, not the stored value.
    const bool on = !engine().soundOn();
    engine().prefs().setInt(StoreKeys::kSound, on ? 1 : 0);
    show(on);
}

void SoundSwitch::show(bool on) {
    engine().setSoundOn(on);
    gameObject().renderer.label = on ? qf::tr("Sound: on") : qf::tr("Sound: off");
}
