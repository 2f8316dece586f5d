#include "privacy.h"

#include "Settings.h"

#include "host/Engine.h"

bool privacy::onMessage(std::string_view name, const qf::MessageArg&) {
    if (name != "OnTouchDown") return false;
    OnTouchDown();
    return true;
}

void privacy::OnTouchDown() {
    engine().urls().open(qf::settings::kPrivacyUrl);
}
