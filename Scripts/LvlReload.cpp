/*
 * Turns a touch-down message into a restart; the ad call is made even on a frozen board, the new
 * layout only while GameStopper is true.
 */
#include "LvlReload.h"

#include "Admob/IntiAdmob.h"
#include "LvlChangerTrigger.h"
#include "LvlManager.h"
#include "TouchInput.h"
#include "quad.h"

bool LvlReload::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] { OnTouchDown(); });
}

void LvlReload::OnTouchDown() {
    if (interstitialAd) interstitialAd->ShowInterstitialAd();
    if (!quad::GameStopper) return;
    // Comes first because a level pattern sets only some tiles; the others would keep their
    // flipped colours.
    LvlManager::layOutMenuBoard();
    int n = LvlChangerTrigger::changeNo;
    if (LvlChangerTrigger::isFixedLevel(n))
        LvlManager::layOutPattern(n);
    else if (n == LvlChangerTrigger::kRandomLevel)
        LvlManager::dealRandomBoard();
}
