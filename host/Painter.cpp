#include "Painter.h"

#include "Engine.h"
#include "Sorting.h"

#include <algorithm>
#include <cmath>

namespace qf {

static bool sameColor(const Rgba& a, const Rgba& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool DrawCmd::operator==(const DrawCmd& o) const {
    return kind == o.kind && box == o.box && sameColor(color, o.color) && radius == o.radius &&
           text == o.text && textSize == o.textSize && bold == o.bold && source == o.source;
}

bool DisplayList::operator==(const DisplayList& o) const {
    return sameColor(background, o.background) && cmds == o.cmds;
}

float dpScale(int w, int h) {
    int shortSide = std::min(w, h);
    return shortSide > 0 ? static_cast<float>(shortSide) / 360.0f : 1.0f;
}

namespace {

// The face the camera's looks give colour `c` on this background, if any.
const Look::Face* faceOf(const Camera& cam, const Rgba& c, bool dark) {
    for (const Look& l : cam.looks)
        if (colorsEqual(l.color, c)) return dark ? &l.onDark : &l.onLight;
    return nullptr;
}

const Rgba& chosen(const Rgba& look, const Rgba& otherwise) {
    return look.a > 0 ? look : otherwise;
}
} // namespace

namespace {

void pushText(Emitter& out, const SceneObject& o, PixelRect box, const std::string& label,
              Rgba color, float lineHeight, bool bold, const TextMeasure* measure, float inset) {
    // A label wider than its box is set smaller to fit it (with `inset` free at each side),
    // down to the legible size, and below that wrapped at its spaces.
    float size = lineHeight * kTextOfLine;
    const std::string* text = &label;
    static thread_local std::string fitted;
    if (measure && !label.empty() &&
        measure->fit(label, box.w, std::max(1.0f, box.w - 2 * inset), box.h, bold, size, fitted)) {
        lineHeight = nearest(size / kTextOfLine);
        text = &fitted;
    }
    // Lines are stacked and centred in the box.
    size_t lines = 1 + static_cast<size_t>(std::count(text->begin(), text->end(), '\n'));
    float total = lineHeight * static_cast<float>(lines);
    float y = box.y + (box.h - total) * 0.5f;
    for (size_t start = 0; start <= text->size();) {
        size_t nl = text->find('\n', start);
        size_t end = nl == std::string::npos ? text->size() : nl;
        if (end > start) {
            DrawCmd& t = out.next();
            t.kind = DrawCmd::Kind::Text;
            t.box = {box.x, y, box.w, lineHeight};
            t.color = color;
            t.radius = 0;
            t.text.assign(*text, start, end - start);
            t.textSize = size;
            t.bold = bold;
            t.source = &o;
        }
        y += lineHeight;
        start = end + 1;
    }
}

} // namespace

void FlipMotion::advance(float dt) {
    step_ = std::max(0.0f, dt);
    next_ = 0;
    for (Turn& t : turns_)
        t.t = std::min(kDuration, t.t + std::max(0.0f, dt));
}

bool FlipMotion::moving() const {
    for (const Turn& t : turns_)
        if (t.t < kDuration) return true;
    return false;
}

void FlipMotion::apply(const void* key, Rgba& color, PixelRect& box) {
    // A frame paints the tiles in the order of the last one, and the turns are kept in
    // that order: the one after the last asked for is almost always the one.
    size_t at = next_;
    if (at >= turns_.size() || turns_[at].key != key) {
        at = 0;
        while (at < turns_.size() && turns_[at].key != key)
            ++at;
        const bool fresh = at == turns_.size();
        if (fresh) turns_.push_back({key, color, color, kDuration});
        if (at > next_) std::swap(turns_[at], turns_[next_]), at = next_;
        if (fresh) {
            next_ = at + 1;
            return;
        }
    }
    next_ = at + 1;
    Turn* turn = &turns_[at];
    if (!sameColor(turn->shown, color)) {
        turn->from = turn->shown;
        turn->shown = color;
        // The frame that made the change has run its time already: the turn shows in it,
        // so that a touch is answered on the screen in the first frame after it.
        turn->t = std::min(step_, kDuration);
    }
    if (turn->t >= kDuration) return;
    float p = turn->t / kDuration;
    // Never narrower than kNarrowest of the tile: a move that turns most of the board
    // leaves it drawn all through the turn, never blank.
    float scale = kNarrowest + (1 - kNarrowest) * (p < 0.5f ? 1 - 2 * p : 2 * p - 1);
    if (p < 0.5f) color = turn->from;
    float w = std::max(1.0f, nearest(box.w * scale));
    box.x = nearest(box.x + (box.w - w) * 0.5f);
    box.w = w;
}

DisplayList paint(const Engine& engine) {
    DisplayList out;
    paint(engine, out);
    return out;
}

void paint(const Engine& engine, DisplayList& list, FlipMotion* motion) {
    Emitter out(list);
    list.background = DisplayList{}.background;
    Camera* cam = engine.mainCamera();
    int w = engine.screenWidth(), h = engine.screenHeight();
    float upp = cam ? cam->unitsPerPixel() : 0;
    if (!cam || w <= 0 || h <= 0 || upp <= 0) {
        if (cam && w > 0 && h > 0) list.background = cam->backgroundColor;
        out.finish();
        return;
    }
    list.background = cam->backgroundColor;
    float ppu = 1.0f / upp;
    const Rgba& bg = cam->backgroundColor;
    // Dark mode, or any background darker than mid grey, takes the dark faces.
    const bool dark = 0.2126f * bg.r + 0.7152f * bg.g + 0.0722f * bg.b < 0.5f;

    const Vec3 eye = cam->gameObject().position;
    const float halfW = static_cast<float>(w) * 0.5f, halfH = static_cast<float>(h) * 0.5f;
    // What is on the screen, in the scene's order; kept from frame to frame: no
    // allocation once it has grown.
    struct OnScreen {
        const SceneObject* object;
        PixelRect box;       // screen pixels, top-left, rounded
        float width, height; // the same, not rounded
    };
    static thread_local std::vector<OnScreen> visible;
    visible.clear();
    for (auto& o : engine.scene().objects()) {
        if (!o->active || !o->renderer.visible) continue;
        // Camera::worldToScreenPoint, with the camera's figures taken once a frame.
        const float cx = (o->position.x - eye.x) / upp + halfW;
        const float cy = (o->position.y - eye.y) / upp + halfH;
        const float bw = o->renderer.width * ppu, bh = o->renderer.height * ppu;
        const float left = cx - bw * 0.5f, top = static_cast<float>(h) - cy - bh * 0.5f;
        // Well off the screen (most of the scene: the other screens): no further look.
        if (left > static_cast<float>(w) + 1 || top > static_cast<float>(h) + 1 || left + bw < -2 ||
            top + bh < -2)
            continue;
        // Screen pixels with the origin at the top-left, rounded so that edges are crisp
        // and an idle scene paints the very same list every frame.
        PixelRect box{nearest(left), nearest(top), nearest(bw), nearest(bh)};
        if (box.x > static_cast<float>(w) || box.y > static_cast<float>(h) || box.x + box.w < 0 ||
            box.y + box.h < 0)
            continue;
        visible.push_back({o.get(), box, bw, bh});
    }
    // By draw layer; within a layer in the scene's order.
    stableSort(visible.begin(), visible.end(), [](const OnScreen& a, const OnScreen& b) {
        return a.object->renderer.layer < b.object->renderer.layer;
    });

    // Many objects share a colour (the tiles, the level buttons): the last answers are
    // kept, one for fills and one for labels.
    struct Cached {
        Rgba color{-1, -1, -1, -1};
        const Look::Face* face = nullptr;
    } fillSeen, labelSeen;
    auto lookUp = [&](Cached& seen, const Rgba& c) {
        if (!sameColor(seen.color, c)) seen = {c, faceOf(*cam, c, dark)};
        return seen.face;
    };

    const TextMeasure* measure = engine.textMeasure();
    for (const OnScreen& seen : visible) {
        const SceneObject* o = seen.object;
        const Renderer& r = o->renderer;
        const float bw = seen.width, bh = seen.height;
        PixelRect box = seen.box;
        float lineHeight = nearest(r.textSize * ppu);
        Rgba color = r.material.color;
        if (motion && r.flips) motion->apply(o, color, box);
        const Look::Face* face = lookUp(fillSeen, color);
        if (r.shape == Shape::Text) {
            pushText(out, *o, box, r.label,
                     face ? chosen(face->text, chosen(face->fill, r.material.color))
                          : r.material.color,
                     lineHeight, r.bold, measure, 0);
            continue;
        }
        const Rgba fill = face ? chosen(face->fill, color) : color;
        float radius = r.shape == Shape::RoundBox ? nearest(std::min(box.w, box.h) * 0.18f) : 0.0f;
        if (face && face->ring.a > 0) {
            // The ring, and the fill inside it.
            out.rect(box, face->ring, radius);
            float inset = std::max(1.0f, nearest(std::min(bw, bh) * 0.06f));
            inset = std::min(inset, std::floor(box.w * 0.5f));
            out.rect({box.x + inset, box.y + inset, box.w - 2 * inset, box.h - 2 * inset}, fill,
                     std::max(0.0f, radius - inset));
        } else {
            out.rect(box, fill, radius);
        }
        if (!r.label.empty()) {
            const Look::Face* own = lookUp(labelSeen, r.labelColor);
            Rgba label = own ? chosen(own->text, r.labelColor) : r.labelColor;
            pushText(out, *o, box, r.label, face ? chosen(face->label, label) : label, lineHeight,
                     r.bold, measure, std::max(2.0f, radius * 0.5f));
        }
    }

    // The ads, drawn over the game by the ads SDK's side.
    engine.ads().drawOverlay(w, h, dark, out);
    out.finish();
}

} // namespace qf
