// The mirror for screen readers (see WebHost): built into the page unless QF_WEB_MIRROR
// is off, which only serves to measure what it costs.
#include "WebHost.h"

#include "WebJs.h"

#include <string>
#include <vector>

namespace qf::web {

namespace {

// The mirror's kinds of item (WebJs.h).
enum Kind {
    Button,
    Locked,
    Unavailable,
    Text,
    Heading,
    AdText,
    AdButton,
    End = -1,
    FocusOnly = -2
};
constexpr int kAdClose = 0; // the id of a full-screen ad's close button (objects count from 1)

} // namespace

int WebHost::focusedId() {
    Engine& engine = frame_.engine();
    const KeyFocus& focus = frame_.focus();
    if (engine.ads().coversGame()) return focus.engaged() ? kAdClose : -1;
    if (!focus.ringShown()) return -1;
    for (const Touchable& t : touchablesInView(engine, false))
        if (t.object->name == focus.focused()) return static_cast<int>(t.object->uid);
    return -1;
}

void WebHost::syncFocus() {
    qf_js_mirror(FocusOnly, focusedId(), 0, 0, 0, 0, nullptr);
}

void WebHost::mirror() {
    Engine& engine = frame_.engine();
    const Accessibility& a = engine.accessibility();
    const Viewport& vp = frame_.viewport();
    const float vx = static_cast<float>(vp.x), vy = static_cast<float>(vp.y);
    const int sw = engine.screenWidth(), sh = engine.screenHeight();
    // A full-screen ad covers the game: its close button (the drawn x's box) and its texts
    // but for the x itself (the button says it), nothing of the game.
    PixelRect close;
    if (engine.ads().closeButton(sw, sh, close)) {
        for (const DrawCmd& c : frame_.picture().cmds) {
            if (c.kind != DrawCmd::Kind::Text || c.color.a <= 0.5f || c.source) continue;
            const float cx = c.box.x - vx + c.box.w * 0.5f, cy = c.box.y - vy + c.box.h * 0.5f;
            if (close.contains(cx, cy)) continue;
            qf_js_mirror(AdText, 0, c.box.x, c.box.y, c.box.w, c.box.h,
                         Accessibility::readable(c.text).c_str());
        }
        qf_js_mirror(AdButton, kAdClose, close.x + vx, close.y + vy, close.w, close.h,
                     engine.catalogue().text(N_("Close ad")));
        qf_js_mirror(End, focusedId(), 0, 0, 0, 0, nullptr);
        return;
    }
    // The game's buttons and texts in reading order, as the keys walk them (what a panel
    // covers left out, its own controls and texts first); the ads' texts apart. Items
    // from 0 are the buttons, then the texts.
    const std::vector<Touchable> all = touchablesInView(engine, true);
    std::vector<ReadAt> at;
    bool panel = false;
    for (const Touchable& t : all) {
        panel = panel || t.onPanel;
        at.push_back({t.cx, t.cy, t.box.h, t.onPanel, at.size()});
    }
    // The screen's texts: those of the screen that arrives, as the game reads them, but
    // for a button's label (the button says it) and what a panel covers. (The picture
    // holds no empty texts.)
    float ax = 0, ay = 0;
    arrivalShift(engine, ax, ay);
    const float w = static_cast<float>(vp.width), h = static_cast<float>(vp.height);
    const std::vector<Cover> over = covers(engine);
    std::vector<const DrawCmd*> texts;
    for (const DrawCmd& c : frame_.picture().cmds) {
        if (c.kind != DrawCmd::Kind::Text || c.color.a <= 0.5f) continue;
        if (!c.source) {
            qf_js_mirror(AdText, 0, c.box.x, c.box.y, c.box.w, c.box.h,
                         Accessibility::readable(c.text).c_str());
            continue;
        }
        const float cx = c.box.x - vx + c.box.w * 0.5f, cy = c.box.y - vy + c.box.h * 0.5f;
        if (cx - ax < 0 || cx - ax > w || cy - ay < 0 || cy - ay > h) continue;
        bool label = false;
        for (const Touchable& t : all)
            label = label || (cx >= t.box.x && cx <= t.box.x + t.box.w && cy >= t.box.y &&
                              cy <= t.box.y + t.box.h);
        if (label || a.reading(*c.source).as == Reading::As::Unread) continue;
        const Cover::Place place = placeAmong(engine, over, *c.source);
        if (place == Cover::Place::Under) continue;
        at.push_back({cx, cy, c.box.h, panel && place == Cover::Place::OnPanel, at.size()});
        texts.push_back(&c);
    }
    readingOrder(at);
    for (const ReadAt& r : at) {
        if (r.index < all.size()) {
            const Touchable& t = all[r.index];
            qf_js_mirror(!t.enabled                ? Locked
                         : !a.available(*t.object) ? Unavailable
                                                   : Button,
                         static_cast<int>(t.object->uid), t.box.x + vx, t.box.y + vy, t.box.w,
                         t.box.h, Accessibility::readable(a.describe(*t.object)).c_str());
            continue;
        }
        const DrawCmd& c = *texts[r.index - all.size()];
        const Reading rd = a.reading(*c.source);
        qf_js_mirror(rd.as == Reading::As::Heading ? Heading : Text, 0, c.box.x, c.box.y, c.box.w,
                     c.box.h,
                     Accessibility::readable(rd.words.empty() ? c.text : rd.words).c_str());
    }
    // The end, and the page's focus where the keyboard's is, for a screen reader.
    qf_js_mirror(End, focusedId(), 0, 0, 0, 0, nullptr);
}

void WebHost::mirrored(int id, bool activate) {
    // An activation acts on the object its control stands for, and on nothing else: not
    // at all if that has left the screen (or, for the ad's close button, closed).
    Engine& engine = frame_.engine();
    if (engine.ads().coversGame() || id == kAdClose) {
        if (id == kAdClose && activate && engine.ads().coversGame()) {
            frame_.key(Key::Enter, true);
            frame_.key(Key::Enter, false);
        }
        return;
    }
    for (const Touchable& t : touchablesInView(engine, false)) {
        if (static_cast<int>(t.object->uid) != id) continue;
        if (activate)
            frame_.touchObject(t);
        else if (t.object->name != frame_.focus().focused())
            frame_.focusOn(t);
        syncFocus();
        return;
    }
}

} // namespace qf::web
