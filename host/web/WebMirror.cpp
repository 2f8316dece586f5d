// The mirror for screen readers (see WebHost): built into the page unless QF_WEB_MIRROR
// is off, which only serves to measure what it costs.
#include "WebHost.h"

#include "WebJs.h"

namespace qf::web {

void WebHost::mirror() {
    Engine& engine = frame_.engine();
    const Viewport& vp = frame_.viewport();
    const float vx = static_cast<float>(vp.x), vy = static_cast<float>(vp.y);
    int want = -1; // the button of the keyboard's focus
    if (engine.ads().coversGame()) {
        // A full-screen ad covers the game: its close button, over the whole frame, is
        // all there is.
        qf_js_mirror(0, vx, vy, static_cast<float>(vp.width), static_cast<float>(vp.height),
                     "Close ad");
        want = 0;
    } else {
        // The buttons first (in the game's screen pixels; the picture is in window
        // pixels), then the screen's texts: the page leaves out those that are a
        // button's label.
        std::vector<Touchable> all = touchablesInView(engine, true);
        int i = 0;
        for (const Touchable& t : all) {
            if (t.object->name == frame_.focus().focused()) want = i;
            ++i;
            qf_js_mirror(!t.enabled, t.box.x + vx, t.box.y + vy, t.box.w, t.box.h,
                         engine.accessibility().describe(*t.object).c_str());
        }
        // (The picture holds no empty texts. Those whose centre is outside the frame, of
        // a screen gliding in or out, the page leaves out too.)
        for (const DrawCmd& c : frame_.picture().cmds)
            if (c.kind == DrawCmd::Kind::Text && c.color.a > 0.5f)
                qf_js_mirror(2, c.box.x, c.box.y, c.box.w, c.box.h, c.text.c_str());
    }
    // The end. The page's focus follows the keyboard's, so that a screen reader says
    // where it is.
    qf_js_mirror(-1, static_cast<float>(frame_.focus().ringShown() ? want : -1), 0, 0, 0, nullptr);
}

void WebHost::mirrored(int index, bool activate) {
    // A full-screen ad's close button stands for itself; the others for these, in this
    // order (as the last picture drawn sent them). Activated, the keyboard's focus goes
    // to it and Enter touches it, as a key would.
    Engine& engine = frame_.engine();
    if (!engine.ads().coversGame()) {
        std::vector<Touchable> all = touchablesInView(engine, true);
        if (index < 0 || static_cast<size_t>(index) >= all.size()) return;
        const Touchable& t = all[static_cast<size_t>(index)];
        if (!t.enabled) return; // locked
        // The page's focus following the keyboard's comes back here: that is no choice
        // of the player's (the focus may still move on when the screen comes to rest).
        if (!activate && t.object->name == frame_.focus().focused()) return;
        frame_.focusOn(t);
    }
    if (activate) {
        frame_.key(Key::Enter, true);
        frame_.key(Key::Enter, false);
    }
}

} // namespace qf::web
