// The mirror for screen readers (see WebHost): built into the page unless QF_WEB_MIRROR
// is off, which only serves to measure what it costs.
#include "WebHost.h"

#include "WebJs.h"

#include <algorithm>
#include <cmath>

namespace qf::web {

void WebHost::mirror() {
    Engine& engine = frame_.engine();
    const Viewport& vp = frame_.viewport();
    const float vx = static_cast<float>(vp.x), vy = static_cast<float>(vp.y);
    const float w = static_cast<float>(engine.screenWidth());
    const float h = static_cast<float>(engine.screenHeight());
    auto css = [this](float v) { // CSS pixels, rounded (floor is one instruction, no libm)
        return static_cast<int>(std::floor(v / pixelRatio_ + 0.5f));
    };
    auto item = [&](int kind, const PixelRect& b, const char* words) { // b: window pixels
        qf_js_mirror(kind, css(b.x), css(b.y), css(b.w), css(b.h), words);
    };
    int want = -1; // the button of the keyboard's focus
    if (engine.ads().coversGame()) {
        // A full-screen ad covers the game: its close button is all there is.
        item(0, {vx, vy, w, h}, "Close ad");
        want = 0;
    } else {
        std::vector<Touchable> all = touchablesInView(engine, true);
        // The screen's texts that are not a button's label (the picture is in window
        // pixels, the buttons in the game's screen pixels).
        for (const DrawCmd& c : frame_.picture().cmds) {
            float x = c.box.x + c.box.w * 0.5f - vx, y = c.box.y + c.box.h * 0.5f - vy;
            if (c.kind == DrawCmd::Kind::Text && !c.text.empty() && c.color.a > 0.5f && x > 0 &&
                x < w && y > 0 && y < h &&
                std::none_of(all.begin(), all.end(),
                             [&](const Touchable& t) { return t.box.contains(x, y); }))
                item(2, c.box, c.text.c_str());
        }
        for (size_t i = 0; i < all.size(); ++i) {
            const Touchable& t = all[i];
            if (t.object->name == frame_.focus().focused()) want = static_cast<int>(i);
            item(t.enabled ? 0 : 1, {t.box.x + vx, t.box.y + vy, t.box.w, t.box.h},
                 engine.accessibility().describe(*t.object).c_str());
        }
    }
    // The end. The page's focus follows the keyboard's, so that a screen reader says
    // where it is.
    qf_js_mirror(-1, frame_.focus().ringShown() ? want : -1, 0, 0, 0, nullptr);
}

void WebHost::mirrored(int index, bool activate) {
    // A full-screen ad's close button stands for itself; the others for these, in this
    // order (as the last picture drawn sent them). Activated, the keyboard's focus goes
    // to it and Enter touches it, as a key would.
    Engine& engine = frame_.engine();
    if (!engine.ads().coversGame()) {
        std::vector<Touchable> all = touchablesInView(engine, true);
        if (index < 0 || static_cast<size_t>(index) >= all.size()) return;
        const std::string& name = all[static_cast<size_t>(index)].object->name;
        // The page's focus following the keyboard's comes back here: that is no choice
        // of the player's (the focus may still move on when the screen comes to rest).
        if (!activate && name == frame_.focus().focused()) return;
        if (!frame_.focusOn(name)) return; // locked
    }
    if (activate) {
        frame_.key(Key::Enter, true);
        frame_.key(Key::Enter, false);
    }
}

} // namespace qf::web
