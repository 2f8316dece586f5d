/*
 * Opens the privacy page through the engine's URL opener when a finger lands on the button.
 */
#include "privacy.h"

#include "Settings.h"
#include "TouchInput.h"

#include "host/Engine.h"

bool privacy::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] { OnTouchDown(); });
}

void privacy::OnTouchDown() {
    engine().urls().open(qf::settings::kPrivacyUrl);
}
