#include "KeyFocus.h"

#include "Engine.h"
#include "KeyShortcuts.h"
#include "Sorting.h"

#include <algorithm>
#include <cmath>

namespace qf {

namespace {

bool sameTouchables(const std::vector<Touchable>& a, const std::vector<Touchable>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].object != b[i].object || !(a[i].box == b[i].box) || a[i].enabled != b[i].enabled)
            return false;
    return true;
}

// The same objects, whatever their places.
bool sameObjects(const std::vector<Touchable>& a, const std::vector<Touchable>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].object != b[i].object || a[i].enabled != b[i].enabled) return false;
    return true;
}

const Touchable* findNamed(const std::vector<Touchable>& all, std::string_view name) {
    for (const Touchable& t : all)
        if (t.object->name == name) return &t;
    return nullptr;
}

} // namespace

void arrivalShift(const Engine& engine, float& dx, float& dy) {
    dx = dy = 0;
    Camera* cam = engine.mainCamera();
    const std::optional<Vec3>& at = engine.accessibility().arrival();
    const float upp = cam ? cam->unitsPerPixel() : 0;
    if (!at || upp <= 0) return;
    const Vec3& eye = cam->gameObject().position;
    dx = (at->x - eye.x) / upp;
    dy = (eye.y - at->y) / upp;
}

std::vector<Touchable> touchablesInView(const Engine& engine, bool withDisabled) {
    std::vector<Touchable> out;
    Camera* cam = engine.mainCamera();
    const float w = static_cast<float>(engine.screenWidth());
    const float h = static_cast<float>(engine.screenHeight());
    if (!cam || w <= 0 || h <= 0) return out;
    const float upp = cam->unitsPerPixel();
    if (upp <= 0) return out;
    // While the view glides, what is in view is the screen that arrives, where it is now.
    float ax = 0, ay = 0;
    arrivalShift(engine, ax, ay);
    for (const auto& o : engine.scene().objects()) {
        if (!o->active || !o->collider) continue;
        if (!o->collider->enabled && !withDisabled) continue;
        Vec3 c = cam->worldToScreenPoint(o->position);
        float cx = c.x, cy = h - c.y;
        if (cx - ax < 0 || cx - ax > w || cy - ay < 0 || cy - ay > h) continue;
        float bw = o->collider->width / upp, bh = o->collider->height / upp;
        Touchable t;
        t.object = o.get();
        t.box = {std::round(cx - bw * 0.5f), std::round(cy - bh * 0.5f), std::round(bw),
                 std::round(bh)};
        t.cx = cx;
        t.cy = cy;
        t.enabled = o->collider->enabled;
        out.push_back(t);
    }
    // What a panel covers is out of reach (the panel takes its touches); where it covers
    // any, the panels' own controls come first, then the rest of the screen, in reading
    // order (objects at the same place keep the scene's order).
    const std::vector<Cover> over = covers(engine);
    if (!over.empty()) {
        const size_t all = out.size();
        std::erase_if(out, [&](Touchable& t) {
            const Cover::Place p = placeAmong(engine, over, *t.object);
            t.onPanel = p == Cover::Place::OnPanel;
            return p == Cover::Place::Under;
        });
        if (out.size() == all)
            for (Touchable& t : out)
                t.onPanel = false;
    }
    std::vector<ReadAt> at;
    for (const Touchable& t : out)
        at.push_back({t.cx, t.cy, t.box.h, t.onPanel, at.size()});
    readingOrder(at);
    std::vector<Touchable> sorted(out.size());
    for (size_t i = 0; i < at.size(); ++i)
        sorted[i] = out[at[i].index];
    return sorted;
}

void readingOrder(std::vector<ReadAt>& items) {
    stableSort(items.begin(), items.end(), [](const ReadAt& a, const ReadAt& b) {
        return a.first != b.first ? a.first : a.cy < b.cy;
    });
    for (auto start = items.begin(); start != items.end();) {
        const float top = start->cy, band = start->h * 0.5f;
        const bool first = start->first;
        auto end = std::find_if(std::next(start), items.end(), [&](const ReadAt& t) {
            return t.first != first || t.cy - top > band;
        });
        stableSort(start, end, [](const ReadAt& a, const ReadAt& b) { return a.cx < b.cx; });
        start = end;
    }
}

namespace {

// An object's box in world units: its renderer's, or its collider's where that is larger.
void worldBox(const SceneObject& o, float& x0, float& y0, float& x1, float& y1) {
    float w = o.renderer.width, h = o.renderer.height;
    if (o.collider) {
        w = std::max(w, o.collider->width);
        h = std::max(h, o.collider->height);
    }
    x0 = o.position.x - w * 0.5f;
    x1 = o.position.x + w * 0.5f;
    y0 = o.position.y - h * 0.5f;
    y1 = o.position.y + h * 0.5f;
}

} // namespace

std::vector<Cover> covers(const Engine& engine) {
    std::vector<Cover> out;
    if (!engine.hasScene()) return out;
    size_t order = 0;
    for (const auto& o : engine.scene().objects()) {
        ++order;
        const Renderer& r = o->renderer;
        if (!o->active || !r.visible || r.shape == Shape::Text || r.material.color.a <= 0.5f ||
            !o->collider || !o->collider->enabled)
            continue;
        Cover c{o.get(), r.layer, order, 0, 0, 0, 0, false};
        worldBox(*o, c.x0, c.y0, c.x1, c.y1);
        out.push_back(c);
    }
    // Only those that lie over something smaller than themselves are panels.
    order = 0;
    for (const auto& o : engine.scene().objects()) {
        ++order;
        if (!o->active || !o->renderer.visible) continue;
        for (Cover& c : out)
            c.over = c.over || c.covers(*o, order);
    }
    std::erase_if(out, [](const Cover& c) { return !c.over; });
    return out;
}

bool Cover::covers(const SceneObject& o, size_t orderOfO) const {
    if (&o == object) return false;
    const int under = o.renderer.layer;
    if (under > layer || (under == layer && orderOfO > order)) return false;
    const float cx = o.position.x, cy = o.position.y;
    if (cx < x0 || cx > x1 || cy < y0 || cy > y1) return false;
    float ox0 = 0, oy0 = 0, ox1 = 0, oy1 = 0;
    worldBox(o, ox0, oy0, ox1, oy1);
    return (ox1 - ox0) * (oy1 - oy0) < (x1 - x0) * (y1 - y0);
}

Cover::Place placeAmong(const Engine& engine, const std::vector<Cover>& over,
                        const SceneObject& o) {
    if (over.empty()) return Cover::Place::Clear;
    size_t order = 0;
    for (const auto& each : engine.scene().objects()) {
        ++order;
        if (each.get() == &o) break;
    }
    Cover::Place place = Cover::Place::Clear;
    for (const Cover& c : over) {
        if (c.covers(o, order)) return Cover::Place::Under;
        if (&o == c.object || (o.position.x >= c.x0 && o.position.x <= c.x1 &&
                               o.position.y >= c.y0 && o.position.y <= c.y1))
            place = Cover::Place::OnPanel;
    }
    return place;
}

void KeyFocus::focusFirst(const std::vector<Touchable>& all, const Engine& engine) {
    chosen_ = false;
    // A panel that covers part of the screen: one of its controls (they come first).
    const bool panel = !all.empty() && all.front().onPanel;
    for (std::string_view name : engine.accessibility().firstChoices()) {
        const Touchable* t = findNamed(all, name);
        if (t && t->enabled && (t->onPanel || !panel)) {
            focused_ = std::string(name);
            return;
        }
    }
    for (const Touchable& t : all)
        if (t.enabled) {
            focused_ = t.object->name;
            return;
        }
    focused_.clear();
}

void KeyFocus::move(const std::vector<Touchable>& all, const Touchable& from, Key k) {
    chosen_ = true;
    const size_t at = static_cast<size_t>(&from - all.data()), n = all.size();
    if (k == Key::Tab || k == Key::ShiftTab) {
        focused_ = all[(k == Key::Tab ? at + 1 : at + n - 1) % n].object->name;
        return;
    }
    // The nearest object that way, a step along a row or column counting for less
    // than a step aside. Where there is none, Up and Down go on in reading order (to
    // the row above or below); Left and Right stay.
    const float dx = k == Key::Left ? -1.0f : k == Key::Right ? 1.0f : 0.0f;
    const float dy = k == Key::Up ? -1.0f : k == Key::Down ? 1.0f : 0.0f;
    const Touchable* best = nullptr;
    float bestScore = 0;
    for (const Touchable& t : all) {
        float ox = t.cx - from.cx, oy = t.cy - from.cy;
        float along = ox * dx + oy * dy;
        if (&t == &from || along < 1.0f) continue;
        float aside = std::abs(ox * dy - oy * dx);
        // Only what lies within 45 degrees of that direction.
        if (aside > along) continue;
        float score = along + 2.0f * aside;
        if (!best || score < bestScore) {
            best = &t;
            bestScore = score;
        }
    }
    if (best) {
        focused_ = best->object->name;
        return;
    }
    if (k == Key::Down && at + 1 < n) focused_ = all[at + 1].object->name;
    if (k == Key::Up && at > 0) focused_ = all[at - 1].object->name;
}

std::optional<KeyFocus::Press> KeyFocus::shortcut(const Engine& engine, Key k) {
    const std::vector<Touchable> all = touchablesInView(engine, false);
    for (const KeyShortcuts::Binding& b : engine.shortcuts().bindings())
        if (b.key == k)
            if (const Touchable* t = findNamed(all, b.object)) return Press{true, t->cx, t->cy};
    return std::nullopt;
}

std::optional<KeyFocus::Press> KeyFocus::key(const Engine& engine, Key k, bool down) {
    const bool acts = k == Key::Enter || k == Key::Space;
    const bool stands = k == Key::Escape || k >= Key::U; // for a button, not the focus
    if (stands && down) {
        if (pressed_) return std::nullopt; // one key touch at a time
        std::optional<Press> p = shortcut(engine, k);
        if (!p) return std::nullopt;
        pressed_ = true;
        pressedBy_ = k;
        lastPress_ = {false, p->x, p->y};
        return p;
    }
    if (!down) {
        if ((acts || stands) && pressed_ && keyCap(pressedBy_) == keyCap(k)) {
            pressed_ = false;
            return lastPress_;
        }
        return std::nullopt;
    }
    if (pressed_) return std::nullopt; // one key touch at a time
    engaged_ = true;
    std::vector<Touchable> all = touchablesInView(engine, false);
    const Touchable* now = findNamed(all, focused_);
    if (!now || !now->enabled || !ringShown_) {
        // The first key shows where the focus is; it does not act or move yet.
        if (!now || !now->enabled) focusFirst(all, engine);
        ringShown_ = true;
        last_ = std::move(all);
        return std::nullopt;
    }
    ringShown_ = true;
    if (!acts) {
        move(all, *now, k);
        return std::nullopt;
    }
    pressed_ = true;
    pressedBy_ = k;
    lastPress_ = {false, now->cx, now->cy}; // its key up lifts it where it landed
    return Press{true, now->cx, now->cy};
}

void KeyFocus::focusOn(const Touchable& t) {
    engaged_ = ringShown_ = chosen_ = true;
    focused_ = t.object->name;
}

void KeyFocus::afterStep(Engine& engine) {
    const std::string asked = engine.accessibility().takeFocusAsked();
    if (!engaged_ && asked.empty()) return;
    std::vector<Touchable> all = touchablesInView(engine, false);
    // The game showed the player something to touch (a hint's tile): the focus goes there,
    // and the ring with it when a key asked (H, or Enter on Hint).
    if (const Touchable* t = asked.empty() ? nullptr : findNamed(all, asked); t && t->enabled) {
        focused_ = asked;
        chosen_ = engaged_ = true;
        ringShown_ = ringShown_ || pressed_;
    }
    if (!engaged_) return;
    // Still moving: the picture goes on changing for one more step at least.
    arriving_ = !sameTouchables(all, last_);
    // Another screen, from the first step of its glide (or another choice of what can be
    // touched): the focus goes to its first choice at once, unless the player put it on
    // something that is still there (a banner came, a button went live).
    if (!sameObjects(all, last_) || (!focused_.empty() && !findNamed(all, focused_)))
        if (!chosen_ || !findNamed(all, focused_)) focusFirst(all, engine);
    last_ = std::move(all);
}

void KeyFocus::paintRing(const Engine& engine, DisplayList& picture) const {
    // A full-screen ad covers the game: nothing of the game has the focus, the ad's close
    // button has (where the ads say where it is).
    PixelRect box;
    if (engine.ads().coversGame()) {
        if (!ringShown_ ||
            !engine.ads().closeButton(engine.screenWidth(), engine.screenHeight(), box))
            return;
    } else {
        if (!ringShown()) return;
        std::vector<Touchable> all = touchablesInView(engine, false);
        const Touchable* t = findNamed(all, focused_);
        if (!t) return;
        box = t->box;
    }
    const float s = dpScale(engine.screenWidth(), engine.screenHeight());
    // Two rings, dark outside and white inside: one of them stands out on any colour.
    const float outer = std::max(2.0f, std::round(3 * s)),
                inner = std::max(1.0f, std::round(2 * s));
    const float gap = std::round(2 * s);
    auto frame = [&](PixelRect r, float th, Rgba color) {
        DrawCmd c;
        c.color = color;
        c.box = {r.x, r.y, r.w, th};
        picture.cmds.push_back(c);
        c.box = {r.x, r.y + r.h - th, r.w, th};
        picture.cmds.push_back(c);
        c.box = {r.x, r.y + th, th, r.h - 2 * th};
        picture.cmds.push_back(c);
        c.box = {r.x + r.w - th, r.y + th, th, r.h - 2 * th};
        picture.cmds.push_back(c);
    };
    PixelRect o{box.x - gap - inner - outer, box.y - gap - inner - outer,
                box.w + 2 * (gap + inner + outer), box.h + 2 * (gap + inner + outer)};
    frame(o, outer, {0.05f, 0.05f, 0.08f, 1});
    PixelRect i{o.x + outer, o.y + outer, o.w - 2 * outer, o.h - 2 * outer};
    frame(i, inner, {1, 1, 1, 1});
}

} // namespace qf
