// The walk of the layout tests to each of the game's own screens (game::ownScreens()):
// from the title to the screen of the design on which its opener stands, a touch on the
// opener, and "Back" to the title after the screen was looked at. A screen added to the
// table is looked at by every test that walks with this, with no line of its own.
#pragma once

#include "Game/Screens/OwnScreens.h"
#include "Scripts/LvlChanger.h"

#include "host/Scene.h"

#include <string>
#include <vector>

// The touches that lead from the title to the screen of the design nearest `p`.
inline std::vector<std::string> wayFromTheTitle(const qf::Vec3& p) {
    struct Way {
        qf::Vec3 at;
        std::vector<std::string> taps;
    };
    const Way ways[] = {{LvlChanger::kTitle, {}},
                        {LvlChanger::kHowToPlay, {"How"}},
                        {LvlChanger::kLevelSelect, {"Play"}},
                        {LvlChanger::kBoard, {"Play", "Level1"}}};
    const Way* best = &ways[0];
    float bestD = 1e30f;
    for (const Way& w : ways) {
        const float dx = p.x - w.at.x, dy = p.y - w.at.y, d = dx * dx + dy * dy;
        if (d < bestD) bestD = d, best = &w;
    }
    return best->taps;
}

// Starting on the title of a fresh game `g` (tap(name) -> bool, frames(n)), looks at each
// own screen with `look(screen)`; a touch that finds nothing fails as `missing(name)`.
template <class Game, class Look, class Missing>
void walkOwnScreens(Game& g, const qf::Scene& scene, Look look, Missing missing) {
    for (const OwnScreen& s : game::ownScreens()) {
        const qf::SceneObject* opener = scene.find(s.opener);
        if (!opener) {
            missing(std::string(s.opener));
            continue;
        }
        std::vector<std::string> taps = wayFromTheTitle(opener->position);
        taps.push_back(s.opener);
        for (const std::string& name : taps) {
            if (!g.tap(name)) missing(name);
            g.frames(150);
        }
        look(s);
        if (!g.tap("Back")) missing(std::string("Back on the ") + s.name + " screen");
        g.frames(150);
    }
}
