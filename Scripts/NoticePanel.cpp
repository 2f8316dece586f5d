#include "NoticePanel.h"

#include "host/Camera.h"
#include "host/Engine.h"
#include "host/Painter.h"
#include "host/SimulatedAds.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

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
constexpr float kPad = 0.04f;             // above and below the lines, inside the panel
constexpr float kGap = 0.1f;              // the least room between the notice and a button
constexpr float kContentHalfWidth = 2.1f; // the widest row of any screen, with its margin
constexpr float kFullWidth = 3.9f;        // the panel's width where there is room

// About how wide a line of this text is, in text heights, in the game's sans-serif face
// (its narrow and wide letters apart), with a little to spare for other faces.
float textWidth(std::string_view text) {
    float em = 0;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c < 0xC0) continue; // a character's later bytes
        if (std::string_view(" .,:;'!|()[]/-").find(ch) != std::string_view::npos ||
            std::string_view("ijlftr").find(ch) != std::string_view::npos)
            em += 0.32f;
        else if (ch == 'm' || ch == 'w' || ch == 'M' || ch == 'W')
            em += 0.9f;
        else if (ch >= 'A' && ch <= 'Z')
            em += 0.7f;
        else
            em += 0.6f;
    }
    return em * 1.03f;
}

// `text`'s lines made to fit `width` text heights: a line too wide breaks at its tab,
// then words are carried to the next line.
std::string wrapped(const std::string& text, float width, int& lines) {
    std::string out;
    lines = 0;
    auto add = [&](std::string_view line) {
        std::string now;
        for (size_t at = 0; at <= line.size();) {
            size_t end = line.find_first_of(" \t", at);
            if (end == std::string_view::npos) end = line.size();
            const std::string_view word = line.substr(at, end - at);
            if (!now.empty() && textWidth(now + " " + std::string(word)) > width) {
                out += (lines++ ? "\n" : "") + now;
                now.clear();
            }
            now += (now.empty() ? "" : " ") + std::string(word);
            at = end + 1;
        }
        out += (lines++ ? "\n" : "") + now;
    };
    for (size_t at = 0; at <= text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        const size_t tab = line.find('\t');
        std::string whole(line);
        std::replace(whole.begin(), whole.end(), '\t', ' ');
        if (textWidth(whole) <= width || tab == std::string_view::npos) {
            add(whole);
        } else {
            add(line.substr(0, tab));
            add(line.substr(tab + 1));
        }
        at = end + 1;
    }
    return out;
}

} // namespace

void NoticePanel::setLabel(std::string label) {
    label_ = std::move(label);
    side_ = -1; // laid out afresh
}

void NoticePanel::place(qf::SceneObject& panel) {
    qf::Camera* cam = panel.engine().mainCamera();
    if (!cam) return;
    const float halfH = cam->orthographicSize;
    const int sw = panel.engine().screenWidth(), sh = std::max(1, panel.engine().screenHeight());
    const float halfW = halfH * static_cast<float>(sw) / static_cast<float>(sh);
    const float upp = cam->unitsPerPixel();
    // In the margin beside the content where the view is wide enough, else across it.
    const bool side = halfW - kContentHalfWidth >= 1.6f;
    float width = std::min(kFullWidth, 2 * halfW - 0.1f), x = 0;
    if (side) {
        width = std::min(kFullWidth, halfW - kContentHalfWidth - 0.1f);
        x = -(halfW + kContentHalfWidth) * 0.5f;
    }
    qf::Renderer& r = panel.renderer;
    // The words fill the lines the panel's width holds; laid out again when it changes.
    const float room = (width - 2 * kPad) / (kLine * qf::kTextOfLine);
    if (side_ != static_cast<int>(side) || room != room_) {
        side_ = side;
        room_ = room;
        r.label = wrapped(label_, room, lines_);
    }
    float line = kLine, height = static_cast<float>(lines_) * kLine + 2 * kPad;
    const qf::Vec3 c = cam->gameObject().position;
    const float top = c.y + halfH;
    float y = top - 0.05f - height * 0.5f; // beside the content: at its top
    if (!side) {
        float gap = 0;
        const float upper = clearOfButtons(panel.engine(), c.x + x, width, height, top, upp, gap);
        // No gap is tall enough (a short view): the words a little smaller, to fill the
        // largest.
        if (gap < height) {
            const float scale = std::max(0.85f, gap / height);
            line *= scale;
            height *= scale;
        }
        y = upper - height * 0.5f;
    }
    const bool dark =
        cam->backgroundColor.r + cam->backgroundColor.g + cam->backgroundColor.b < 1.5f;
    panel.position = {c.x + x, y, panel.position.z};
    r.width = width;
    r.height = height;
    r.textSize = line;
    r.material.color = dark ? kDarkPanel : kLightPanel;
    r.labelColor = dark ? kDarkText : kLightText;
}

float NoticePanel::clearOfButtons(const qf::Engine& engine, float x, float width, float height,
                                  float top, float upp, float& room) {
    // The view from its top down to the banner, and every button's rows in it (with the
    // least room kept round each): the notice takes the highest gap it fits in, else the
    // largest one.
    const qf::Camera* cam = engine.mainCamera();
    const float halfH = cam->orthographicSize;
    float bottom = top - 2 * halfH;
    const qf::ads::AdOverlay ads = engine.ads().overlay();
    const int sw = engine.screenWidth(), sh = engine.screenHeight();
    if (ads.bannerVisible) bottom += qf::ads::bannerRect(sw, sh).h * upp;
    const float gap = std::max(kGap, 8.0f * qf::dpScale(sw, sh) * upp);
    std::vector<std::pair<float, float>> taken; // from top to bottom: upper, lower edge
    for (const auto& o : engine.scene().objects()) {
        if (!o->active || !o->collider || !o->collider->enabled) continue;
        const float hw = o->collider->width * 0.5f, hh = o->collider->height * 0.5f;
        if (o->position.x + hw + gap < x - width * 0.5f ||
            o->position.x - hw - gap > x + width * 0.5f)
            continue;
        const float upper = o->position.y + hh + gap, lower = o->position.y - hh - gap;
        if (lower < top && upper > bottom) taken.push_back({upper, lower});
    }
    std::sort(taken.begin(), taken.end(), [](auto& a, auto& b) { return a.first > b.first; });
    float from = top - 0.02f, largest = from, largestRoom = -1;
    auto gapDown = [&](float lower) { // the gap from `from` down to `lower`
        room = from - std::max(lower, bottom);
        if (room > largestRoom) {
            largest = from;
            largestRoom = room;
        }
        return room >= height;
    };
    for (auto& [upper, lower] : taken) {
        if (upper < from && gapDown(upper)) return from;
        from = std::min(from, lower);
    }
    if (from > bottom && gapDown(bottom)) return from;
    room = largestRoom;
    return largest;
}
