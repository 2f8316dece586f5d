#include "Canvas.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace qf::sdl {

namespace {

constexpr size_t kMaxCachedTexts = 400; // a few screens' worth of labels at a few sizes

Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color toSdl(const Rgba& c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

} // namespace

std::string findFontFile(const std::string& family, bool bold) {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

Mesh roundedRectMesh(const PixelRect& b, float radius, SDL_Color color) {
    Mesh m;
    float r = std::min({radius, b.w * 0.5f, b.h * 0.5f});
    int steps = std::clamp(static_cast<int>(r * 0.5f), 3, 16);
    SDL_Color clear = color;
    clear.a = 0;
    // The outline runs clockwise round the four corner arcs (top-right, bottom-right,
    // bottom-left, top-left; y down); each point has an inner (opaque) and an outer
    // (clear) vertex half a pixel either side of the true edge.
    const float cx[4] = {b.x + b.w - r, b.x + b.w - r, b.x + r, b.x + r};
    const float cy[4] = {b.y + r, b.y + b.h - r, b.y + b.h - r, b.y + r};
    const float quarter = 1.57079633f;
    float inner = std::max(r - 0.5f, 0.0f), outer = r + 0.5f;
    m.vertices.push_back({{b.x + b.w * 0.5f, b.y + b.h * 0.5f}, color, {0, 0}});
    for (int corner = 0; corner < 4; ++corner) {
        for (int s = 0; s <= steps; ++s) {
            float a = (static_cast<float>(corner - 1) +
                       static_cast<float>(s) / static_cast<float>(steps)) *
                      quarter;
            float dx = std::cos(a), dy = std::sin(a);
            m.vertices.push_back(
                {{cx[corner] + dx * inner, cy[corner] + dy * inner}, color, {0, 0}});
            m.vertices.push_back(
                {{cx[corner] + dx * outer, cy[corner] + dy * outer}, clear, {0, 0}});
        }
    }
    int n = (static_cast<int>(m.vertices.size()) - 1) / 2;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        int in0 = 1 + 2 * i, out0 = in0 + 1, in1 = 1 + 2 * j, out1 = in1 + 1;
        m.indices.insert(m.indices.end(), {0, in0, in1});                     // the fill
        m.indices.insert(m.indices.end(), {in0, out0, out1, in0, out1, in1}); // the soft edge
    }
    return m;
}

std::string Canvas::open(SDL_Renderer* renderer) {
    renderer_ = renderer;
    if (TTF_Init() != 0) return std::string("cannot start SDL_ttf: ") + TTF_GetError();
    ttf_ = true;
    regularFile_ = findFontFile("DejaVu Sans", false);
    boldFile_ = findFontFile("DejaVu Sans", true);
    if (regularFile_.empty())
        return "no font found through fontconfig (the game uses DejaVu Sans: install "
               "fonts-dejavu-core)";
    if (boldFile_.empty()) boldFile_ = regularFile_;
    TTF_Font* probe = font(16, false);
    if (!probe) return "cannot open the font " + regularFile_ + ": " + TTF_GetError();
    return "";
}

void Canvas::dropTextures() {
    for (auto& [key, l] : texts_)
        if (l.texture) SDL_DestroyTexture(l.texture);
    texts_.clear();
}

Canvas::~Canvas() {
    dropTextures();
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttf_) TTF_Quit();
}

TTF_Font* Canvas::font(int size, bool bold) {
    auto key = std::make_pair(size, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? boldFile_ : regularFile_).c_str(), size);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f; // a failure is remembered too: it is not retried every frame
    return f;
}

const Canvas::Line* Canvas::line(const std::string& text, int size, bool bold) {
    std::string key = std::to_string(size) + (bold ? 'b' : 'r') + text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    Line l;
    l.lastUsed = frame_;
    if (TTF_Font* f = font(size, bold)) {
        // Rendered white once; each draw tints it with the command's colour.
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), {255, 255, 255, 255})) {
            l.texture = SDL_CreateTextureFromSurface(renderer_, s);
            l.w = s->w;
            l.h = s->h;
            SDL_FreeSurface(s);
            if (l.texture) SDL_SetTextureBlendMode(l.texture, SDL_BLENDMODE_BLEND);
        }
    }
    auto& stored = texts_[key] = l;
    return stored.texture ? &stored : nullptr;
}

void Canvas::evict() {
    if (texts_.size() <= kMaxCachedTexts) return;
    // Drop what the last frames did not use, oldest first, down to three quarters.
    std::vector<std::pair<long, std::string>> byAge;
    for (auto& [key, l] : texts_)
        if (l.lastUsed != frame_) byAge.push_back({l.lastUsed, key});
    std::sort(byAge.begin(), byAge.end());
    size_t drop = std::min(byAge.size(), texts_.size() - kMaxCachedTexts * 3 / 4);
    for (size_t i = 0; i < drop; ++i) {
        auto it = texts_.find(byAge[i].second);
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        texts_.erase(it);
    }
}

void Canvas::drawRect(const DrawCmd& c) {
    SDL_Color col = toSdl(c.color);
    if (col.a == 0) return;
    if (c.radius <= 0.5f) {
        SDL_SetRenderDrawBlendMode(renderer_,
                                   col.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        SDL_FRect r{c.box.x, c.box.y, c.box.w, c.box.h};
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND); // the soft edge blends
    Mesh m = roundedRectMesh(c.box, c.radius, col);
    SDL_RenderGeometry(renderer_, nullptr, m.vertices.data(), static_cast<int>(m.vertices.size()),
                       m.indices.data(), static_cast<int>(m.indices.size()));
}

void Canvas::drawText(const DrawCmd& c) {
    SDL_Color col = toSdl(c.color);
    int size = std::max(1, static_cast<int>(std::lround(c.textSize)));
    if (col.a == 0 || c.text.empty()) return;
    const Line* l = line(c.text, size, c.bold);
    if (!l) return;
    SDL_SetTextureColorMod(l->texture, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(l->texture, col.a);
    // Centred in its box on whole pixels, so that glyphs stay sharp.
    float x = std::round(c.box.x + (c.box.w - static_cast<float>(l->w)) * 0.5f);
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
    for (const DrawCmd& c : list.cmds) {
        if (c.kind == DrawCmd::Kind::Rect)
            drawRect(c);
        else
            drawText(c);
    }
    evict();
}

} // namespace qf::sdl
