#include "NoticePanel.h"

#include "Game/Layout/WideLayout.h"

#include "host/Camera.h"
#include "host/Engine.h"
#include "host/Painter.h"
#include "host/SimulatedAds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Light mode: dark brown on pale yellow; dark mode: pale yellow on dark brown. Both far
// above the 4.5 : 1 that small text needs (about 12 : 1 and 11 : 1).
constexpr qf::Rgba kLightPanel{1.0f, 0.957f, 0.808f, 1.0f};
constexpr qf::Rgba kLightText{0.255f, 0.196f, 0.0f, 1.0f};
constexpr qf::Rgba kDarkPanel{0.239f, 0.204f, 0.098f, 1.0f};
constexpr qf::Rgba kDarkText{1.0f, 0.933f, 0.722f, 1.0f};

// The line height of the notice's words: that of the screens' small texts, at least 14
// CSS pixels on a phone's page held upright and 12 in the smallest desktop window.
constexpr float kLine = 0.24f;
constexpr float kPad = 0.04f;      // above and below the lines, inside the panel
constexpr float kGap = 0.1f;       // the least room between the notice and a button
constexpr float kFullWidth = 3.9f; // the panel's width where there is room

constexpr float kLeastScale = 0.85f; // the smallest the words become to fit a gap
// How much of a line a word broken within fills at most: a file's name is mostly digits
// and letters a little wider than the words' own, and a window draws the words at a whole
// pixel size, up to half a pixel larger than asked.
constexpr float kBrokenWord = 0.92f;

// About how wide a character is, in text heights, in the game's sans-serif face (its
// narrow and wide letters and its wide capitals apart, a letter of several bytes as a
// capital), with a little to spare for other faces.
float charWidth(char ch) {
    if ((ch & 0xC0) == 0x80) return 0; // a character's later bytes
    if ((ch & 0x80) != 0) return 0.8f; // its first
    if (std::strchr(" .,:;'!|()[]/-Iijlftr", ch)) return 0.32f;
    if (std::strchr("MW", ch)) return 1.0f;
    if (std::strchr("mw", ch)) return 0.92f;
    return std::strchr("ABCDGHKNOQRUVXZ&", ch) ? 0.8f : 0.62f;
}

// Where a word too long for a line may break: after a path's separators and the marks
// of a file's name.
bool breaksAfter(char ch) {
    return ch == '/' || ch == '.' || ch == '-';
}

// `text`'s lines made to fit `width` text heights: a line too wide breaks at its tab
// first, then words are carried to the next line. A word wider than a line (a file's
// path) breaks after its last "/", "." or "-" within kBrokenWord of the line, where that
// leaves the line at least a third full; else where that much of the line is full.
std::string wrapped(const std::string& text, float width, int& lines) {
    std::string out;
    lines = 1;
    float run = 0, atSpace = 0, atMark = 0;
    size_t space = std::string::npos; // the last space of the line being made, in `out`
    size_t mark = std::string::npos;  // the last break mark of that line's last word
    bool tabBreaks = false;
    auto breakAfter = [&](size_t at, float taken) { // a new line after out[at]
        out.insert(at + 1, 1, '\n');
        ++lines;
        run -= taken;
        space = mark = std::string::npos;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 0 || text[i - 1] == '\n') { // a line begins: is it too wide as it stands?
            float whole = 0;
            for (size_t j = i; j < text.size() && text[j] != '\n'; ++j)
                whole += charWidth(text[j] == '\t' ? ' ' : text[j]);
            tabBreaks = whole > width;
        }
        char ch = text[i];
        if (ch == '\n' || (ch == '\t' && tabBreaks)) {
            out += '\n';
            ++lines;
            run = 0;
            space = mark = std::string::npos;
            continue;
        }
        if (ch == '\t') ch = ' ';
        const float w = charWidth(ch);
        const float within = width * kBrokenWord;
        if (ch != ' ' && w > 0 && run + w > within && space == std::string::npos && run > 0) {
            // A word alone is wider than the line: it breaks within.
            if (mark != std::string::npos && atMark * 3 >= within)
                breakAfter(mark, atMark);
            else
                breakAfter(out.size() - 1, run);
        }
        out += ch;
        run += w;
        if (ch == ' ') {
            space = out.size() - 1;
            atSpace = run;
            mark = std::string::npos;
        } else if (run > width && space != std::string::npos) {
            out[space] = '\n';
            ++lines;
            run -= atSpace;
            space = std::string::npos;
            if (mark != std::string::npos) atMark -= atSpace;
        }
        if (breaksAfter(ch)) {
            mark = out.size() - 1;
            atMark = run;
        }
    }
    return out;
}

} // namespace

void NoticePanel::setLabel(std::string label) {
    label_ = std::move(label);
    laid_.room = 0; // laid out afresh
}

const NoticePanel::Laid& NoticePanel::laidOut(float width, float line) {
    // The words fill the lines the panel's width holds; laid out again when it changes.
    Laid& l = laid_;
    const float room = (width - 2 * kPad) / (line * qf::kTextOfLine);
    if (room != l.room) {
        l.room = room;
        // The whole label, its first line, its first phrase (to its first tab or line).
        const size_t cuts[kForms] = {std::string::npos, label_.find('\n'),
                                     label_.find_first_of("\t\n")};
        for (int i = 0; i < kForms; ++i)
            l.text[i] = wrapped(label_.substr(0, cuts[i]), room, l.lines[i]);
    }
    return l;
}

#ifdef __EMSCRIPTEN__
// The page keeps within its bytes (scripts/page-budget, which the page meets with a few
// bytes to spare): there the notices stand as they always did, between the buttons alone,
// their words the tall layout's size (the page tells of no page it could not show).
void NoticePanel::place(qf::SceneObject& panel, const qf::SceneObject* above) {
    qf::Camera* cam = panel.engine().mainCamera();
    if (!cam) return;
    const float halfH = cam->orthographicSize;
    const int sw = panel.engine().screenWidth(), sh = std::max(1, panel.engine().screenHeight());
    const float width =
        std::min(kFullWidth, 2 * halfH * static_cast<float>(sw) / static_cast<float>(sh) - 0.1f);
    qf::Renderer& r = panel.renderer;
    // The words fill the lines the panel's width holds; laid out again when it changes.
    const float room = (width - 2 * kPad) / (kLine * qf::kTextOfLine);
    if (room != laid_.room) {
        laid_.room = room;
        // The whole label, its first line, its first phrase (to its first tab or line).
        const size_t cuts[kForms] = {std::string::npos, label_.find('\n'),
                                     label_.find_first_of("\t\n")};
        for (int i = 0; i < kForms; ++i)
            laid_.text[i] = wrapped(label_.substr(0, cuts[i]), room, laid_.lines[i]);
    }
    const qf::Vec3 c = cam->gameObject().position;
    const float top = c.y + halfH, upp = cam->unitsPerPixel();
    // The whole notice where a gap holds it; else (beside another notice, or in a view as
    // wide as 3:4) as much of it as one holds, cut where its words break: what happened
    // comes first, and the log has every word. (None fits: the shortest, in the largest gap.)
    float height = 0, gapRoom = 0, upper = 0;
    int shown = 0;
    for (int form = 0; form < kForms; ++form) {
        if (form > 0 && laid_.lines[form] >= laid_.lines[shown]) continue; // no shorter
        shown = form;
        height = static_cast<float>(laid_.lines[form]) * kLine + 2 * kPad;
        upper = clearOfButtons(panel.engine(), above, c.x, width, height, top, upp, gapRoom);
        if (gapRoom >= height * kLeastScale) break;
    }
    if (r.label != laid_.text[shown]) r.label = laid_.text[shown];
    // No gap is tall enough: the words a little smaller.
    const float scale = std::clamp(gapRoom / height, kLeastScale, 1.0f);
    height *= scale;
    const bool dark =
        cam->backgroundColor.r + cam->backgroundColor.g + cam->backgroundColor.b < 1.5f;
    panel.position = {c.x, upper - height * 0.5f, panel.position.z};
    r.width = width;
    r.height = height;
    r.textSize = kLine * scale;
    r.material.color = dark ? kDarkPanel : kLightPanel;
    r.labelColor = dark ? kDarkText : kLightText;
}

float NoticePanel::clearOfButtons(const qf::Engine& engine, const qf::SceneObject* above, float x,
                                  float width, float height, float top, float upp, float& room) {
    // The view from its top down to the banner, and every button's rows in it (with the
    // least room kept round each): the notice takes the highest gap it fits in, else the
    // largest one.
    const qf::Camera* cam = engine.mainCamera();
    const float halfH = cam->orthographicSize;
    float bottom = top - 2 * halfH;
    const qf::ads::AdOverlay ads = engine.ads().overlay();
    if (ads.bannerVisible)
        bottom += qf::ads::bannerRect(engine.screenWidth(), engine.screenHeight()).h * upp;
    const float gap = kGap;
    // The rows the buttons beside the notice in the view take (locked ones too), with
    // that room round them.
    float upper[64], lower[64];
    int n = 0;
    auto keepOff = [&](const qf::Vec3& at, float w, float h) {
        const float hw = w * 0.5f + gap, hh = h * 0.5f + gap;
        if (n < 64 && std::abs(at.x - x) < hw + width * 0.5f && at.y - hh < top &&
            at.y + hh > bottom) {
            upper[n] = at.y + hh;
            lower[n++] = at.y - hh;
        }
    };
    for (const auto& o : engine.scene().objects())
        if (o->active && o->collider) keepOff(o->position, o->collider->width, o->collider->height);
    // The notice placed before this one, where it is this frame.
    if (above && above->active && above->renderer.visible)
        keepOff(above->position, above->renderer.width, above->renderer.height);
    // Each gap begins at the top of the view or at a button's lower edge; the notice
    // takes the highest that it fits in.
    float fits = bottom - 1, largest = top - 0.02f, largestRoom = -1;
    for (int i = -1; i < n; ++i) {
        const float start = i < 0 ? top - 0.02f : lower[i];
        float floor = bottom;
        bool inside = start > top - 0.02f || start <= bottom;
        for (int j = 0; j < n && !inside; ++j) {
            inside = lower[j] < start && upper[j] > start;
            if (upper[j] <= start) floor = std::max(floor, upper[j]);
        }
        if (inside) continue;
        if (start - floor >= height) fits = std::max(fits, start);
        if (start - floor > largestRoom) {
            largest = start;
            largestRoom = start - floor;
        }
    }
    room = fits >= bottom ? height : largestRoom;
    return fits >= bottom ? fits : largest;
}
#else

constexpr float kWideGap = 0.17f;  // kGap on a wide screen: 8 pixels in a view 360 high
constexpr float kLeastSide = 1.8f; // the narrowest free side of a view a notice takes

void NoticePanel::place(qf::SceneObject& panel, const qf::SceneObject* above) {
    qf::Camera* cam = panel.engine().mainCamera();
    if (!cam) return;
    const float halfH = cam->orthographicSize;
    const int sw = panel.engine().screenWidth(), sh = std::max(1, panel.engine().screenHeight());
    const float halfW = halfH * static_cast<float>(sw) / static_cast<float>(sh);
    // A wide screen's view may be as low as the smallest a text reads at its least size:
    // the words are that size there, never smaller, in a panel as much wider.
    const bool wide = panel.engine().wideScreen();
    const float line = wide ? WideLayout::kText : kLine;
    const float leastScale = wide ? 1.0f : kLeastScale;
    const float gap = wide ? kWideGap : kGap;
    const float fullWidth = std::min(kFullWidth * line / kLine, 2 * halfW - 0.1f);
    const qf::Vec3 c = cam->gameObject().position;
    const float top = c.y + halfH, upp = cam->unitsPerPixel();
    float bottom = top - 2 * halfH;
    const qf::Engine& engine = panel.engine();
    if (engine.ads().overlay().bannerVisible)
        bottom += qf::ads::bannerRect(engine.screenWidth(), engine.screenHeight()).h * upp;
    // The whole notice where a gap clear of everything it would cover holds it (the
    // buttons, the title's letters, a screen's words): across the view, else in the free
    // side of it (a wide title's); else where a gap clear of the buttons and boxes holds
    // it (over words); else (beside another notice, or in a view as wide as 3:4) as much
    // of it as such a gap holds, cut where its words break (what happened comes first,
    // and the log has every word), at their size, then a little smaller; where nothing
    // holds even the shortest form, the gaps between the buttons alone. (None fits: the
    // shortest, in the largest gap.)
    struct Try {
        Cover keep;
        bool smaller; // the words may become a little smaller
        int forms;    // the whole only (1), or cut too
        bool side;    // in the view's free side
    };
    static constexpr Try kTries[] = {{Cover::Nothing, false, 1, false},
                                     {Cover::Nothing, false, 1, true},
                                     {Cover::NoBox, false, kForms, false},
                                     {Cover::NoBox, true, kForms, false},
                                     {Cover::NoButton, true, kForms, false}};
    float height = 0, gapRoom = 0, upper = 0, least = 1, x = c.x, width = fullWidth;
    const Laid* laid = nullptr;
    int shown = 0;
    bool fits = false;
    Keep off[kMost];
    for (const Try& t : kTries) {
        const int n = keptOff(panel, t.keep, above, top, bottom, gap, off);
        x = c.x;
        width = fullWidth;
        if (t.side && !freeSide(off, n, c.x - halfW + 0.05f, c.x + halfW - 0.05f, gap, x, width))
            continue;
        laid = &laidOut(width, line);
        shown = 0;
        least = t.smaller ? leastScale : 1.0f;
        for (int form = 0; form < t.forms && !fits; ++form) {
            if (form > 0 && laid->lines[form] >= laid->lines[shown]) continue; // no shorter
            shown = form;
            height = static_cast<float>(laid->lines[form]) * line + 2 * kPad;
            upper = clearOf(off, n, x, width, height, top, bottom, gapRoom);
            fits = gapRoom >= height * least;
        }
        if (fits) break;
    }
    qf::Renderer& r = panel.renderer;
    if (r.label != laid->text[shown]) r.label = laid->text[shown];
    // No gap is tall enough: the words a little smaller.
    const float scale = std::clamp(gapRoom / height, least, 1.0f);
    height *= scale;
    const bool dark =
        cam->backgroundColor.r + cam->backgroundColor.g + cam->backgroundColor.b < 1.5f;
    panel.position = {x, upper - height * 0.5f, panel.position.z};
    r.width = width;
    r.height = height;
    r.textSize = line * scale;
    r.material.color = dark ? kDarkPanel : kLightPanel;
    r.labelColor = dark ? kDarkText : kLightText;
}

int NoticePanel::keptOff(const qf::SceneObject& panel, Cover keep, const qf::SceneObject* above,
                         float top, float bottom, float gap, Keep* out) {
    int n = 0;
    auto keepOff = [&](const qf::Vec3& at, float w, float h) {
        const float hw = w * 0.5f + gap, hh = h * 0.5f + gap;
        if (n < kMost && at.y - hh < top && at.y + hh > bottom)
            out[n++] = {at.x - hw, at.x + hw, at.y - hh, at.y + hh};
    };
    for (const auto& o : panel.engine().scene().objects()) {
        // The buttons (locked ones too) by what a touch takes; and what is drawn under the
        // notice: boxes, and where it keeps off everything, words.
        const qf::Renderer& d = o->renderer;
        const bool words = d.shape == qf::Shape::Text;
        const bool drawn = keep != Cover::NoButton && d.visible && d.layer < panel.renderer.layer &&
                           (words ? keep == Cover::Nothing && !d.label.empty()
                                  : d.material.color.a > 0 || !d.label.empty());
        if (o->active && (o->collider || drawn))
            keepOff(o->position, o->collider ? o->collider->width : d.width,
                    o->collider ? o->collider->height : d.height);
    }
    // The notice placed before this one, where it is this frame.
    if (above && above->active && above->renderer.visible)
        keepOff(above->position, above->renderer.width, above->renderer.height);
    return n;
}

bool NoticePanel::freeSide(const Keep* off, int n, float left, float right, float gap, float& x,
                           float& width) {
    // Left of everything kept off, and right of it, within the view.
    float leftEnd = right, rightStart = left;
    for (int i = 0; i < n; ++i) {
        if (off[i].right - gap <= left) { // another screen's, only its room reaching in
            left = std::max(left, off[i].right);
        } else if (off[i].left + gap >= right) {
            right = std::min(right, off[i].left);
        } else {
            leftEnd = std::min(leftEnd, off[i].left);
            rightStart = std::max(rightStart, off[i].right);
        }
    }
    const float leftRoom = leftEnd - left, rightRoom = right - rightStart;
    const float room = std::min(std::max(leftRoom, rightRoom), kFullWidth);
    if (room < kLeastSide) return false;
    width = room;
    x = leftRoom >= rightRoom ? leftEnd - room * 0.5f : rightStart + room * 0.5f;
    return true;
}

float NoticePanel::clearOf(const Keep* off, int n, float x, float width, float height, float top,
                           float bottom, float& room) {
    // The view from its top down to the banner, and the rows of what the notice keeps off
    // beside it: the notice takes the highest gap it fits in, else the largest one.
    const float l = x - width * 0.5f, r = x + width * 0.5f;
    // Each gap begins at the top of the view or at a row's lower edge; the notice
    // takes the highest that it fits in.
    float fits = bottom - 1, largest = top - 0.02f, largestRoom = -1;
    for (int i = -1; i < n; ++i) {
        if (i >= 0 && (off[i].left >= r || off[i].right <= l)) continue; // not beside it
        const float start = i < 0 ? top - 0.02f : off[i].lower;
        float floor = bottom;
        bool inside = start > top - 0.02f || start <= bottom;
        for (int j = 0; j < n && !inside; ++j) {
            if (off[j].left >= r || off[j].right <= l) continue;
            inside = off[j].lower < start && off[j].upper > start;
            if (off[j].upper <= start) floor = std::max(floor, off[j].upper);
        }
        if (inside) continue;
        if (start - floor >= height) fits = std::max(fits, start);
        if (start - floor > largestRoom) {
            largest = start;
            largestRoom = start - floor;
        }
    }
    room = fits >= bottom ? height : largestRoom;
    return fits >= bottom ? fits : largest;
}
#endif
