/*
 * Remembers whether the store was unread at start and, on the first update that finds it read,
 * hands its values to the running game once.
 */
#include "StoredProgress.h"

#include "Game/Play/LevelMarks.h"
#include "Game/Play/SoundSwitch.h"
#include "Scripts/LvlManager.h"
#include "Scripts/NightMode.h"

#include "host/Engine.h"

void StoredProgress::start() {
    waiting_ = engine().prefs().health().unread;
}

bool StoredProgress::idle() const {
    return !waiting_ || !engine().prefs().health().retrying;
}

void StoredProgress::update() {
    if (!waiting_ || engine().prefs().health().unread) return;
    // Cleared before applying, so later frames return early and cannot apply the values again.
    waiting_ = false;
    engine().log().info("the store is read: its progress and mode are applied");
    if (night) night->applyStored();
    if (sound) sound->applyStored();
    LvlManager::applyStored();
    if (marks) marks->refresh();
}
