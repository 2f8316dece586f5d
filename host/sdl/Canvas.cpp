/*
 * Draws a display list through an SDL renderer: rectangles, with rounded corners where asked, and
 * lines of text. Fonts are opened first and need no renderer, so text can be measured before
 * attach() supplies one; drawing needs both. draw() clears the target, walks the commands in order
 * and hands runs of text lines to drawParagraph(), which fetches each line's texture before
 * placing any of them. Textures for text and corner discs are made white on first use, kept
 * between frames and tinted at each draw. A frame counter marks the texts in use, so that trimming
 * at the end of a frame spares them.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace qf::sdl {

namespace {

constexpr size_t kMaxCachedTexts = 400; // a few screens' worth of labels at a few sizes

// Values outside 0 to 1 are clamped first, since the cast to eight bits would wrap them. 0.5 gives
// 127.5, which rounds to 128.
Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color toSdl(const Rgba& c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

} // namespace

RoundedRect roundedRect(const PixelRect& b, float radius) {
    RoundedRect out;
    // Whole pixels: the painter's boxes are whole already, so the flat parts and the
    // corner squares meet on pixel edges, with no seam and no pixel drawn twice.
    int r = static_cast<int>(std::floor(std::min({radius, b.w * 0.5f, b.h * 0.5f})));
    // Below one pixel there is no corner to draw: one plain rectangle, with no corners for
    // drawRect() to add.
    if (r < 1) {
        out.fills.push_back({b.x, b.y, b.w, b.h});
        return out;
    }
    out.radius = r;
    float fr = static_cast<float>(r);
    // A full-height middle, and the two sides between the corners.
    out.fills.push_back({b.x + fr, b.y, b.w - 2 * fr, b.h});
    out.fills.push_back({b.x, b.y + fr, fr, b.h - 2 * fr});
    out.fills.push_back({b.x + b.w - fr, b.y + fr, fr, b.h - 2 * fr});
    const float left = b.x, right = b.x + b.w - fr, top = b.y, bottom = b.y + b.h - fr;
    out.corners[0] = {left, top, fr, fr};
    out.corners[1] = {right, top, fr, fr};
    out.corners[2] = {left, bottom, fr, fr};
    out.corners[3] = {right, bottom, fr, fr};
    out.quarters[0] = {0, 0, r, r};
    out.quarters[1] = {r, 0, r, r};
    out.quarters[2] = {0, r, r, r};
    out.quarters[3] = {r, r, r, r};
    return out;
}

// The share of pixel (x, y) inside a disc of radius r centred at (r, r), from a 4 by 4 grid of
// sample points. For r = 1 the pixel (0, 0) has 13 of 16 points inside, so 0.8125, which disc()
// stores as alpha 207.
float discCoverage(int r, int x, int y) {
    const float c = static_cast<float>(r), rr = c * c;
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            float dx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4 - c;
            float dy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4 - c;
            if (dx * dx + dy * dy <= rr) ++inside;
        }
    return static_cast<float>(inside) / 16.0f;
}

std::string Canvas::open(SDL_Renderer* renderer, FontLookup& fonts, Log* log) {
    std::string problem = openText(fonts);
    attach(renderer, log);
    return problem;
}

// Passes on what the fonts reported before there was a log; without a log those notes are dropped.
// The callback keeps the log's pointer, so the log must live as long as text may still report.
void Canvas::attach(SDL_Renderer* renderer, Log* log) {
    renderer_ = renderer;
    if (log)
        for (const std::string& held : heldNotes_)
            log->error(held);
    heldNotes_.clear();
    text_.setNote([log](const std::string& text) {
        if (log) log->error(text);
    });
}

// Returns an empty string on success, else the reason. Notes are collected in memory from here
// until the next attach(), which replaces this callback.
std::string Canvas::openText(FontLookup& fonts) {
    text_.setNote([this](const std::string& text) { heldNotes_.push_back(text); });
    regularFile_ = fonts.regular();
    boldFile_ = fonts.bold();
    if (regularFile_.empty()) {
        std::string why = fonts.problem();
        return "no font found: " + fonts.family() + " is in none of the usual places and " +
               (why.empty() ? "fontconfig found none" : why) +
               " (install the packages fonts-dejavu-core and fontconfig)";
    }
    // Only a missing regular font is an error; bold text then uses the regular file.
    if (boldFile_.empty()) boldFile_ = regularFile_;
    if (std::string why = text_.open(regularFile_, boldFile_); !why.empty())
        return "cannot open the font " + regularFile_ + ": " + why;
    text_.prepare();
    return "";
}

// Textures belong to the renderer that made them, so this has to run while that renderer still
// exists. Both caches refill on demand; the measured widths do not depend on a renderer and stay.
void Canvas::dropTextures() {
    for (auto& [key, l] : texts_)
        if (l.texture) SDL_DestroyTexture(l.texture);
    texts_.clear();
    for (auto& [r, t] : discs_)
        if (t) SDL_DestroyTexture(t);
    discs_.clear();
}

Canvas::~Canvas() {
    dropTextures();
}

const Canvas::Line* Canvas::line(const std::string& text, int size, bool bold) {
    // The letter ends the digits of the size, so size 1 with text "2" ("1r2") cannot be mistaken
    // for size 12 ("12r").
    std::string key = std::to_string(size) + (bold ? 'b' : 'r') + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    Line l;
    l.lastUsed = frame_;
    // Rendered white once; each draw tints it with the command's colour.
    TextRaster::Line laid;
    if (SDL_Surface* s = text_.render(text, size, bold, &laid)) {
        l.rightToLeft = laid.rightToLeft;
        l.texture = SDL_CreateTextureFromSurface(renderer_, s);
        l.w = s->w;
        l.h = s->h;
        SDL_FreeSurface(s);
        if (l.texture) SDL_SetTextureBlendMode(l.texture, SDL_BLENDMODE_BLEND);
    }
    // A failed rendering is stored too, with no texture, so it is not tried again each frame while
    // the entry stays cached.
    auto& stored = texts_[key] = l;
    return stored.texture ? &stored : nullptr;
}

float Canvas::width(const std::string& text, float size, bool bold) const {
    const int px = std::max(1, static_cast<int>(std::lround(size))); // as drawText draws it
    std::string key = std::to_string(px) + (bold ? 'b' : 'r') + text;
    auto it = widths_.find(key);
    if (it != widths_.end()) return static_cast<float>(it->second);
    const int w = text_.measure(text, px, bold).width;     // shaped, as render draws it
    if (widths_.size() > kMaxCachedTexts) widths_.clear(); // the texts of long ago
    widths_.emplace(std::move(key), w);
    return static_cast<float>(w);
}

void Canvas::evict() {
    if (texts_.size() <= kMaxCachedTexts) return;
    // Drop what the last frames did not use, oldest first, down to three quarters.
    std::vector<std::pair<long, std::string>> byAge;
    for (auto& [key, l] : texts_)
        if (l.lastUsed != frame_) byAge.push_back({l.lastUsed, key});
    std::sort(byAge.begin(), byAge.end());
    // With 450 texts the aim is to drop 150, down to 300; if only 100 of them went unused in this
    // frame, just those 100 go. The early return above keeps the subtraction from going below
    // zero.
    size_t drop = std::min(byAge.size(), texts_.size() - kMaxCachedTexts * 3 / 4);
    for (size_t i = 0; i < drop; ++i) {
        auto it = texts_.find(byAge[i].second);
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        texts_.erase(it);
    }
}

SDL_Texture* Canvas::disc(int r) {
    auto it = discs_.find(r);
    if (it != discs_.end()) return it->second;
    SDL_Texture* t = nullptr;
    // White, with the coverage as alpha: each draw tints it with the shape's colour.
    if (SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, 2 * r, 2 * r, 32, SDL_PIXELFORMAT_ARGB8888)) {
        for (int y = 0; y < 2 * r; ++y) {
            // The pitch counts bytes and may include padding, so the row is found in bytes before
            // it is read as pixels.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < 2 * r; ++x) {
                auto a = static_cast<Uint32>(std::lround(discCoverage(r, x, y) * 255.0f));
                row[x] = (a << 24) | 0xffffffu;
            }
        }
        t = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    // Failure is remembered as null; drawRect() then leaves the corners out and keeps the fills.
    discs_[r] = t;
    return t;
}

void Canvas::drawRect(const DrawCmd& c) {
    SDL_Color col = toSdl(c.color);
    if (col.a == 0) return;
    RoundedRect shape = roundedRect(c.box, c.radius);
    SDL_SetRenderDrawBlendMode(renderer_, col.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
    SDL_RenderFillRectsF(renderer_, shape.fills.data(), static_cast<int>(shape.fills.size()));
    if (shape.radius == 0) return;
    SDL_Texture* t = disc(shape.radius);
    if (!t) return;
    // The disc is shared by all shapes of this radius, so the tint left by the last one must be
    // replaced each time.
    SDL_SetTextureColorMod(t, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(t, col.a);
    for (int k = 0; k < 4; ++k)
        SDL_RenderCopyF(renderer_, t, &shape.quarters[k], &shape.corners[k]);
}

namespace {

int pixelSize(const DrawCmd& c) {
    return std::max(1, static_cast<int>(std::lround(c.textSize)));
}

// The next command is the next line of the same label: same object, same column, just
// below.
bool nextLine(const DrawCmd& a, const DrawCmd& b) {
    // Commands without a source are never joined. The half pixel of tolerance absorbs rounding in
    // the boxes' positions.
    return b.kind == DrawCmd::Kind::Text && a.source && b.source == a.source &&
           b.box.x == a.box.x && b.box.w == a.box.w &&
           std::abs(b.box.y - (a.box.y + a.box.h)) < 0.5f;
}

} // namespace

// Draws the run of lines starting at `first` and returns the index after it, at least first + 1,
// so draw() always advances.
size_t Canvas::drawParagraph(const DisplayList& list, size_t first) {
    size_t end = first + 1;
    while (end < list.cmds.size() && nextLine(list.cmds[end - 1], list.cmds[end]))
        ++end;
    std::vector<const Line*> lines;
    bool rightToLeft = false;
    int widest = 0;
    for (size_t i = first; i < end; ++i) {
        const DrawCmd& c = list.cmds[i];
        const bool shown = !c.text.empty() && toSdl(c.color).a > 0;
        const Line* l = shown ? line(c.text, pixelSize(c), c.bold) : nullptr;
        // Hidden or failed lines keep a null place, so that lines[i - first] still matches its
        // command.
        lines.push_back(l);
        if (l && i == first) rightToLeft = l->rightToLeft;
        if (l) widest = std::max(widest, l->w);
    }
    const DrawCmd& head = list.cmds[first];
    // Right-to-left lines share a right edge, with the widest centred. In a box at x 10, 200 wide,
    // a widest line of 120 starts at 50; one of 80 starts at 90, and both end at 170. Other text,
    // and a single line, is centred line by line.
    const float block = std::round(head.box.x + (head.box.w - static_cast<float>(widest)) * 0.5f);
    for (size_t i = first; i < end; ++i) {
        const Line* l = lines[i - first];
        if (!l) continue;
        const float left = block + static_cast<float>(widest - l->w);
        drawText(list.cmds[i], l, rightToLeft && end - first > 1 ? &left : nullptr);
    }
    return end;
}

void Canvas::drawText(const DrawCmd& c, const Line* l, const float* left) {
    SDL_Color col = toSdl(c.color);
    if (col.a == 0) return;
    SDL_SetTextureColorMod(l->texture, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(l->texture, col.a);
    // Centred in its box on whole pixels, so that glyphs stay sharp.
    float x = left ? *left : std::round(c.box.x + (c.box.w - static_cast<float>(l->w)) * 0.5f);
    float y = std::round(c.box.y + (c.box.h - static_cast<float>(l->h)) * 0.5f);
    SDL_FRect dst{x, y, static_cast<float>(l->w), static_cast<float>(l->h)};
    SDL_RenderCopyF(renderer_, l->texture, nullptr, &dst);
}

void Canvas::draw(const DisplayList& list) {
    ++frame_;
    SDL_Color bg = toSdl(list.background);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    for (size_t i = 0; i < list.cmds.size();) {
        if (list.cmds[i].kind == DrawCmd::Kind::Rect)
            drawRect(list.cmds[i++]);
        else
            i = drawParagraph(list, i);
    }
    // Last, because drawParagraph() holds pointers into the cache while it draws.
    evict();
}

} // namespace qf::sdl
