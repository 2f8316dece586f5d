/*
 * Loads the scene named GameScene when its click handler is called.
 */
#include "ShowInter.h"

#include "host/Engine.h"

void ShowInter::OnClickShowGameSceneButton() {
    engine().loadScene("GameScene");
}
