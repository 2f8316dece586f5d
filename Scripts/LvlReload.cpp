#include "LvlReload.h"

#include "Admob/IntiAdmob.h"
#include "LvlChangerTrigger.h"
#include "LvlManager.h"
#include "quad.h"

bool LvlReload::onMessage(std::string_view name, const qf::MessageArg&) {
    if (name != "OnTouchDown") return false;
    OnTouchDown();
    return true;
}

void LvlReload::OnTouchDown() {
    if (interstitialAd) interstitialAd->ShowInterstitialAd();
    if (!quad::GameStopper) return;
    LvlManager::layOutMenuBoard();
    int n = LvlChangerTrigger::changeNo;
    if (n >= 1 && n <= 15)
        LvlManager::layOutPattern(n);
    else if (n == 999)
        LvlManager::dealRandomBoard();
}
