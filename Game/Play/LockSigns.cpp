/*
 * Turns the state of the buttons' colliders into lock signs, and touches on locked buttons into a
 * note. showSigns packs the locked slots into a bit mask and redraws only when it differs from
 * shownLocked_; idle makes the same comparison without drawing. update refreshes the signs first,
 * then matches each new touch against the locked buttons by position.
 */
#include "LockSigns.h"

#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"

#include "host/Engine.h"
#include "host/Language.h"

#include <cmath>

// showSigns and idle shift 1u by the slot number, which is undefined from 32 up on a 32-bit
// unsigned.
static_assert(LockSigns::kSlots <= 32, "one bit a slot");

std::string LockSigns::noteFor(int slot) {
    const int opener = openerOf(slot);
    // Level n's win raises the progress to n: the one after it is the first still to win.
    const int first = LvlManager::SaveGame + 1;
    // With progress 1, first is 2: slot 2 (opener 3) names level 2, then level 3, and slot 4
    // (opener 5) names level 2, then levels 3 to 5. Where first equals opener the plain sentence
    // below is enough.
    if (first >= 1 && first < opener)
        return first + 1 < opener
                   ? qf::format(qf::tr("Win level {first} first, then levels {next} to {opener}"),
                                {{"first", first}, {"next", first + 1}, {"opener", opener}})
                   : qf::format(qf::tr("Win level {first} first, then level {opener}"),
                                {{"first", first}, {"opener", opener}});
    return opener == kLevelCount ? qf::format(qf::tr("Win level {opener} to open the random level"),
                                              {{"opener", opener}})
                                 : qf::format(qf::tr("Win level {opener} to open level {level}"),
                                              {{"opener", opener}, {"level", opener + 1}});
}

bool LockSigns::locked(int slot) const {
    const qf::SceneObject* b = buttons[static_cast<size_t>(slot)];
    // A slot without a button or collider counts as open. update relies on this: once locked(k) is
    // true it uses both pointers unchecked.
    return b && b->collider && !b->collider->enabled;
}

void LockSigns::start() {
    if (note) note->renderer.visible = false;
    showSigns();
}

void LockSigns::showSigns() {
    unsigned now = 0;
    for (int k = 0; k < kSlots; ++k)
        if (locked(k)) now |= 1u << k;
    // With fewer than 32 slots no mask equals the all-ones start value, so the first call sets
    // every sign.
    if (now == shownLocked_) return;
    shownLocked_ = now;
    // Once nothing is locked the hint has nothing more to open.
    if (levelsHint && now == 0) levelsHint->renderer.label = qf::tr("every level is open");
    for (int k = 0; k < kSlots; ++k) {
        const bool on = (now >> k) & 1u;
        for (qf::SceneObject* part :
             {bodies[static_cast<size_t>(k)], shackles[static_cast<size_t>(k)]})
            if (part) part->renderer.visible = on;
    }
}

bool LockSigns::idle() const {
    unsigned now = 0;
    for (int k = 0; k < kSlots; ++k)
        if (locked(k)) now |= 1u << k;
    return now == shownLocked_;
}

void LockSigns::update() {
    showSigns();
    const qf::Camera* cam = engine().mainCamera();
    const int screen = LvlChangerTrigger::changeNo;
    const bool onLevels =
        screen == LvlChangerTrigger::kLevelMenu || screen == LvlChangerTrigger::kPlay;
    // When several touches begin in one step, each clears the answer of the one before, so the
    // last decides what shows.
    for (const qf::Touch& t : engine().touches()) {
        if (t.phase != qf::TouchPhase::Began || !note) continue;
        // The next touch takes the answer away; one on a locked button gives its own.
        note->renderer.visible = false;
        if (levelsHint) levelsHint->renderer.visible = true;
        if (!cam || !onLevels) continue;
        // The ray's origin stands for the touched place, which holds for a camera with parallel
        // rays along z.
        const qf::Vec3 at = cam->screenPointToRay({t.x, t.y, 0}).origin;
        for (int k = 0; k < kSlots; ++k) {
            const qf::SceneObject* b = buttons[static_cast<size_t>(k)];
            if (!locked(k) || !b->active) continue;
            // The collider is taken as centred on the button, edges included: 1 wide at x = 2, it
            // takes touches from 1.5 to 2.5.
            if (std::abs(at.x - b->position.x) > b->collider->width / 2 ||
                std::abs(at.y - b->position.y) > b->collider->height / 2)
                continue;
            note->renderer.label = noteFor(k);
            note->renderer.visible = true;
            if (levelsHint) levelsHint->renderer.visible = false;
        }
    }
}
