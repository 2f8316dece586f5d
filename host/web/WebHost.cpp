#include "WebHost.h"

#include "WebJs.h"

#include "host/ScriptRunner.h" // the runner's readers of numbers

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qf::web {

// ---- log ----

void ConsoleLog::info(std::string_view text) {
    if (shown) qf_js_console(0, std::string(text).c_str());
    if (also) also->info(text);
}

void ConsoleLog::error(std::string_view text) {
    if (shown) qf_js_console(2, std::string(text).c_str());
    if (also) also->error(text);
}

// ---- store ----

bool LocalStoragePrefs::read(const std::string& key, int& out) {
    char raw[64];
    int n = qf_js_store_get(key.c_str(), raw, sizeof raw);
    if (n == -2) {
        // Nothing can be known of the stored value for now: the game goes on with its
        // default, which must not be written over it, and the notice retries.
        unread_ = true;
        const std::string cause = std::string("its storage cannot be read: ") + raw;
        if (!health_.unread || health_.cause != cause) {
            health_.unread = true;
            health_.trouble = StoreHealth::Trouble::Other;
            health_.retrying = true;
            health_.cause = cause;
            ++health_.changes;
        }
        return false;
    }
    int durable = 0;
    const bool kept = qf_js_store_durable(key.c_str(), &durable) == 1;
    if (n < 0) {
        // Not in localStorage (the browser ended before it wrote it to disk, say): the
        // durable copy's, if it has one.
        if (!kept) return false;
        out = has(counts_, key) ? std::max(durable, 0) : durable;
        return true;
    }
    long long v = 0;
    if (n < static_cast<int>(sizeof raw) && parseInt(raw, v) && v >= -2147483648LL &&
        v <= 2147483647LL) {
        out = static_cast<int>(v);
        if (out < 0 && has(counts_, key)) {
            std::string msg = "quadflip: \"" + key + "\" is below 0 (" + raw + "); read as 0";
            qf_js_console(2, msg.c_str());
            out = 0;
        }
        // The durable copy may be ahead: a count raised, a best lowered there by this
        // page before the browser ended, or by another tab whose localStorage write this
        // one did not see.
        if (kept && has(counts_, key)) out = std::max(out, durable);
        if (kept && has(fewest_, key) && durable >= 1 && (out < 1 || durable < out)) out = durable;
        return true;
    }
    // Not one of ours: keep it under another key and go on as if it were not there.
    char aside[128];
    qf_js_store_move_aside(key.c_str(), aside, sizeof aside);
    std::string shown(raw);
    if (n >= static_cast<int>(sizeof raw)) shown += "...";
    std::string msg = "quadflip: the stored value of \"" + key + "\" is not a whole number (\"" +
                      shown + "\"); the game goes on without it, and the value is kept under \"" +
                      aside + "\"";
    qf_js_console(2, msg.c_str());
    if (std::string_view(aside).find(" (") == std::string_view::npos) {
        // The game goes on afresh for this value: the notice says so, and where the old one is.
        health_.keptAside = "\"" + std::string(aside) + "\" in this browser's storage";
        ++health_.changes;
    }
    return false;
}

LocalStoragePrefs::LocalStoragePrefs(std::vector<std::string> counts,
                                     std::vector<std::string> fewest)
    : counts_(std::move(counts)), fewest_(std::move(fewest)) {
    health_.where = "the browser";
}

int LocalStoragePrefs::getInt(const std::string& key, int defaultValue) {
    if (auto it = held_.find(key); it != held_.end()) return it->second;
    int v = 0;
    unread_ = false;
    if (read(key, v)) return v;
    if (unread_ && !has(chosen_, key)) defaults_[key] = defaultValue;
    return defaultValue;
}

void LocalStoragePrefs::setInt(const std::string& key, int value) {
    // The default handed out while the stored value could not be read, written back:
    // no change of the player's, and never written over what is stored.
    if (auto d = defaults_.find(key); d != defaults_.end()) {
        if (d->second == value) return;
        // The player's own: from now on every set of it is written.
        defaults_.erase(d);
        chosen_.push_back(key);
    }
    held_[key] = value;
    flush();
}

void LocalStoragePrefs::retry() {
    if (health_.unread) {
        // Read again what could not be read: once everything can, the game takes it.
        bool all = true;
        for (auto& [key, value] : defaults_) {
            int v = 0;
            unread_ = false;
            read(key, v);
            all = all && !unread_;
        }
        if (all) {
            defaults_.clear();
            health_.unread = false;
            ++health_.changes;
        }
    }
    flush();
}

void LocalStoragePrefs::flush() {
    using Trouble = StoreHealth::Trouble;
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        int value = it->second;
        // Another tab may have done better: its count or fewest moves stays.
        int now = 0;
        const bool count = has(counts_, it->first), fewest = has(fewest_, it->first);
        if ((count || fewest) && read(it->first, now) &&
            (count ? now > value : now >= 1 && now < value))
            continue;
        char err[256] = "";
        const int rule = count ? 1 : fewest ? 2 : 0;
        int rc = qf_js_store_set(it->first.c_str(), value, rule, err, sizeof err);
        if (rc == 0) {
            const std::string_view cause(err);
            Trouble t = cause.starts_with("QuotaExceededError") ? Trouble::Full
                        : cause.starts_with("SecurityError")    ? Trouble::NoAccess
                                                                : Trouble::Other;
            if (health_.trouble != t || health_.cause != cause) {
                health_.trouble = t;
                health_.cause = cause;
                health_.retrying = true;
                ++health_.changes; // the notice tells it, on the page and the console
            }
            // This one and the rest wait; those before it are done.
            held_.erase(held_.begin(), it);
            return;
        }
        const char* noStorage = "this page may not keep local storage here";
        if (rc == 2 && health_.cause != noStorage) {
            // No storage at all: the values live in the page's memory until it closes.
            health_.trouble = Trouble::Other;
            health_.cause = noStorage;
            health_.retrying = false;
            ++health_.changes;
        }
    }
    held_.clear();
    if (health_.trouble != Trouble::None && health_.retrying && !health_.unread) {
        health_.trouble = Trouble::None;
        health_.retrying = false;
        health_.cause.clear();
        ++health_.changes;
    }
}

bool LocalStoragePrefs::has(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool LocalStoragePrefs::hasKey(const std::string& key) {
    if (held_.contains(key)) return true;
    int v = 0;
    return read(key, v);
}

// ---- sound and pages ----

void WebAudio::play(const AudioClip& clip) {
    RecordingAudio::play(clip);
    qf_js_audio_play(clip.name.c_str());
}

bool NewTabUrls::open(const std::string& url) {
    if (!RecordingUrls::open(url)) {
        std::string msg = "quadflip: not a web page, not opened: " + url;
        qf_js_console(2, msg.c_str());
        return false;
    }
    qf_js_open_url(url.c_str());
    return true;
}

// ---- the player's language ----

bool PageCatalogue::load() {
    int rtl = 0;
    const int size = qf_js_catalogue(tag_, sizeof tag_, &rtl, nullptr);
    if (size <= 0) return false;
    words_ = new char[static_cast<std::size_t>(size)]; // for as long as the page lives
    qf_js_catalogue(tag_, sizeof tag_, &rtl, words_);
    rightToLeft_ = rtl != 0;
    return true;
}

const char* PageCatalogue::text(const char* msgid) const {
    const int at = words_ ? qf_js_text(msgid, 0, 0) : -1;
    return at < 0 ? msgid : words_ + at;
}

const char* PageCatalogue::plural(const char* singular, const char* pluralForm,
                                  unsigned long n) const {
    const int at = words_ ? qf_js_text(singular, 1, n) : -1;
    return at >= 0 ? words_ + at : n == 1 ? singular : pluralForm;
}

// ---- the page's events (web_lib.js listens and calls these) ----

namespace {
WebHost* theHost = nullptr;
} // namespace

extern "C" {

// A pointer event at CSS pixels from the canvas's top-left. mouse: 1 the mouse, 0 a
// finger `id`; phase: TouchPhase's value.
EMSCRIPTEN_KEEPALIVE void qf_pointer(int mouse, int id, int phase, float x, float y) {
    if (!theHost) return;
    float ratio = theHost->pixelRatio();
    TouchCoalescer::Source source = mouse ? TouchCoalescer::mouse() : TouchCoalescer::finger(0, id);
    theHost->fingers().event(source, static_cast<TouchPhase>(phase), x * ratio, y * ratio);
}

EMSCRIPTEN_KEEPALIVE void qf_resize() {
    if (theHost) theHost->fitCanvas();
}

// One animation frame. Returns -1 for another one, or (at rest) the milliseconds until
// something is due, infinity when nothing is: the page then runs no frames until an
// event or that time.
EMSCRIPTEN_KEEPALIVE double qf_frame(double nowMs) {
    return theHost ? theHost->animationFrame(nowMs) : -1;
}

// The browser's prefers-reduced-motion, at start and whenever it changes (the page then
// wakes the frames: at start, not before the first picture is shown).
EMSCRIPTEN_KEEPALIVE void qf_motion(int reduced) {
    if (theHost) theHost->engine().setReducedMotion(reduced != 0);
}

EMSCRIPTEN_KEEPALIVE void qf_key(int key, int down) {
    if (theHost && key >= 0 && key <= static_cast<int>(kLastKey))
        theHost->key(static_cast<Key>(key), down != 0);
}

#if QF_WEB_MIRROR
EMSCRIPTEN_KEEPALIVE void qf_mirrored(int id, int activate) {
    if (theHost) theHost->mirrored(id, activate != 0);
}
#endif

} // extern "C"

// ---- the host ----

void WebHost::fitCanvas() {
    int w = 0, h = 0;
    float ratio = 1;
    // In CSS pixels, the unit of a page's sizes (kLegibleTextPoints, kLegibleTargetPoints).
    qf_js_canvas_fit(&w, &h, &ratio, legibleFrame(frame_.engine()).height,
                     frame_.engine().wideAspect());
    pixelRatio_ = ratio > 0 ? ratio : 1.0f;
    frame_.setWindowSize(w, h);
    // Resizing a canvas clears it: paint again whatever the picture is.
    if (drawn_) {
        frame_.repaint();
        draw();
    }
}

void WebHost::start() {
    theHost = this;
    fitCanvas();
    frame_.repaint();
    // The first frame shows the first picture alone; its mirror follows with the next
    // frame (its controls would cost that first frame a layout of their own).
    mirrorLater_ = true;
    draw();
    qf_js_listen();
}

double WebHost::animationFrame(double nowMs) {
    const double inf = std::numeric_limits<double>::infinity();
    if (ended_) return inf;
    // The real time since the last frame; after the page was hidden, not all of it.
    double dt = lastFrameMs_ < 0 ? kFrame : (nowMs - lastFrameMs_) / 1000.0;
    lastFrameMs_ = nowMs;
    if (resting_) {
        // No frames ran while the game was at rest: that time passes at once, and this
        // frame is an ordinary one, as if they had run.
        resting_ = false;
        frame_.pass(dt - kFrame);
        dt = kFrame;
    }
    dt = std::clamp(dt, 0.0, 0.25);
    FrameResult r = frame_.run(static_cast<float>(dt));
    afterFrame(r);
    if (ended_) return inf;
    if (!r.atRest || !fingers().empty()) return -1;
    resting_ = true;
    return r.untilDue * 1000.0;
}

void WebHost::runFrame(float dt, const std::vector<Touch>& topLeftTouches) {
    if (ended_) return;
    afterFrame(frame_.run(dt, topLeftTouches));
    qf_js_wake(); // what the script did is the live game's: its frames look at it
}

void WebHost::afterFrame(const FrameResult& result) {
    if (frame_.engine().quitRequested()) {
        ended_ = true;
        const Catalogue& words = frame_.engine().catalogue();
        qf_js_show_ended(words.text(N_("quadflip has closed")),
                         words.text(N_("Touch or press Enter to play again")),
                         words.text(N_("Play again")),
                         words.text(N_("quadflip has closed. Play again?")));
        return;
    }
    // What the game said before the ad came, in the frame that brought it, is still said.
    const bool coveredBefore = covered_;
    if (const bool covered = frame_.engine().ads().coversGame(); covered != covered_) {
        covered_ = covered;
        qf_js_covered(covered ? 1 : 0); // the page takes it with the picture drawn below
    }
    [[maybe_unused]] const bool mirrorDue = mirrorLater_;
    mirrorLater_ = false;
    if (result.changed || !drawn_) draw();
#if QF_WEB_MIRROR
    else if (mirrorDue)
        mirror();
#endif
    const Accessibility& a = frame_.engine().accessibility();
    // Nothing is said from under a full-screen ad: what the game said meanwhile is said
    // once the ad has closed.
    if (a.saidCount() != said_ && !(coveredBefore && covered_)) {
        // What a frame said is one announcement: the live region holds the newest alone.
        std::string all;
        for (const std::string& line : a.saidSince(said_)) {
            if (!all.empty()) all += all.back() == '.' || all.back() == '!' ? " " : ". ";
            all += Accessibility::readable(line);
        }
        qf_js_say(all.c_str());
        said_ = a.saidCount();
    }
#if QF_WEB_MIRROR
    syncFocus(); // the focus may have gone to a screen that arrives
#endif
}

// A key: the page's focus follows the game's in the same call.
void WebHost::key(Key k, bool down) {
    frame_.key(k, down);
#if QF_WEB_MIRROR
    syncFocus();
#endif
}

namespace {
// 0xRRGGBBAA, 8 bits a channel; web_lib.js makes the CSS colour.
unsigned packed(const Rgba& c) {
    auto byte = [](float v) {
        // lround's value: a float times 255 is exact in a double, and adding a half cannot
        // carry it past a whole number (floor is one instruction, lround a library call).
        return static_cast<unsigned>(std::floor(static_cast<double>(clamp01(v)) * 255.0 + 0.5));
    };
    return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}
} // namespace

void WebHost::draw() {
    if (ended_) return;
    const DisplayList& list = frame_.picture();
    qf_js_draw_clear(packed(list.background));
    for (const DrawCmd& c : list.cmds) {
        if (c.kind == DrawCmd::Kind::Rect)
            qf_js_draw_rect(c.box.x, c.box.y, c.box.w, c.box.h, c.radius, packed(c.color));
        else
            qf_js_draw_text(c.text.c_str(), c.box.x + c.box.w * 0.5f, c.box.y + c.box.h * 0.5f,
                            c.textSize, c.bold ? 1 : 0, packed(c.color), c.box.w,
                            kLegibleTextPoints * pixelRatio_);
    }
    drawn_ = true;
    ++redraws_;
#if QF_WEB_MIRROR
    if (!mirrorLater_) mirror();
#endif
}

} // namespace qf::web
