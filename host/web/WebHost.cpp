#include "WebHost.h"

#include "WebJs.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qf::web {

// ---- log ----

void ConsoleLog::info(std::string_view text) {
    std::string s(text);
    qf_js_console(0, s.c_str());
    if (also) also->info(text);
}

void ConsoleLog::error(std::string_view text) {
    std::string s(text);
    qf_js_console(2, s.c_str());
    if (also) also->error(text);
}

// ---- store ----

bool LocalStoragePrefs::read(const std::string& key, int& out) {
    char raw[64];
    int n = qf_js_store_get(key.c_str(), raw, sizeof raw);
    if (n < 0) return false;
    long long v = 0;
    if (n < static_cast<int>(sizeof raw) && parseInt(raw, v) && v >= -2147483648LL &&
        v <= 2147483647LL) {
        out = static_cast<int>(v);
        if (out < 0 && isCount(key)) {
            std::string msg = "quadflip: \"" + key + "\" is below 0 (" + raw + "); read as 0";
            qf_js_console(2, msg.c_str());
            out = 0;
        }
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
    return false;
}

LocalStoragePrefs::LocalStoragePrefs(std::vector<std::string> counts) : counts_(std::move(counts)) {
    health_.where = "the browser";
}

int LocalStoragePrefs::getInt(const std::string& key, int defaultValue) {
    if (auto it = held_.find(key); it != held_.end()) return it->second;
    int v = 0;
    return read(key, v) ? v : defaultValue;
}

void LocalStoragePrefs::setInt(const std::string& key, int value) {
    held_[key] = value;
    flush();
}

void LocalStoragePrefs::retry() {
    flush();
}

void LocalStoragePrefs::flush() {
    using Trouble = StoreHealth::Trouble;
    for (auto it = held_.begin(); it != held_.end();) {
        int value = it->second;
        // Another tab may have got further: its count stays.
        if (int now = 0; isCount(it->first) && read(it->first, now) && now > value) {
            it = held_.erase(it);
            continue;
        }
        char err[256] = "";
        int rc = qf_js_store_set(it->first.c_str(), value, err, sizeof err);
        if (rc == 0) {
            std::string cause(err);
            Trouble t = cause.rfind("QuotaExceededError", 0) == 0 ? Trouble::Full
                        : cause.rfind("SecurityError", 0) == 0    ? Trouble::NoAccess
                                                                  : Trouble::Other;
            if (health_.trouble != t || health_.cause != cause) {
                health_.trouble = t;
                health_.cause = cause;
                health_.retrying = true;
                ++health_.changes; // the notice tells it, on the page and the console
            }
            return; // the rest waits with it
        }
        const char* noStorage = "this page may not keep local storage here";
        if (rc == 2 && health_.cause != noStorage) {
            // No storage at all: the values live in the page's memory until it closes.
            health_.trouble = Trouble::Other;
            health_.cause = noStorage;
            health_.retrying = false;
            ++health_.changes;
        }
        it = held_.erase(it);
    }
    if (health_.trouble != Trouble::None && health_.retrying) {
        health_.trouble = Trouble::None;
        health_.retrying = false;
        health_.cause.clear();
        ++health_.changes;
    }
}

bool LocalStoragePrefs::isCount(const std::string& key) const {
    return std::find(counts_.begin(), counts_.end(), key) != counts_.end();
}

bool LocalStoragePrefs::hasKey(const std::string& key) {
    if (held_.count(key)) return true;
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

// ---- the page's events ----

namespace {

WebHost* theHost = nullptr;
double lastTouchMs = -1e9;

TouchPhase touchPhase(int eventType) {
    switch (eventType) {
    case EMSCRIPTEN_EVENT_TOUCHSTART:
        return TouchPhase::Began;
    case EMSCRIPTEN_EVENT_TOUCHMOVE:
        return TouchPhase::Moved;
    case EMSCRIPTEN_EVENT_TOUCHEND:
        return TouchPhase::Ended;
    default:
        return TouchPhase::Canceled;
    }
}

EM_BOOL onTouch(int eventType, const EmscriptenTouchEvent* e, void*) {
    lastTouchMs = emscripten_get_now();
    float ratio = theHost->pixelRatio();
    TouchPhase phase = touchPhase(eventType);
    TouchCoalescer& fingers = theHost->fingers();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        fingers.event(TouchCoalescer::finger(0, t.identifier), phase,
                      static_cast<float>(t.targetX) * ratio, static_cast<float>(t.targetY) * ratio);
    }
    return EM_TRUE; // consumed: the browser synthesises no mouse events from it
}

EM_BOOL onMouse(int eventType, const EmscriptenMouseEvent* e, void*) {
    // Mouse events that a touch screen makes up after a touch are not a second finger.
    if (emscripten_get_now() - lastTouchMs < 1000) return EM_TRUE;
    TouchPhase phase;
    switch (eventType) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
        if (e->button != 0) return EM_FALSE;
        phase = TouchPhase::Began;
        break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
        if ((e->buttons & 1) == 0) return EM_FALSE;
        phase = TouchPhase::Moved;
        break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
        if (e->button != 0) return EM_FALSE;
        phase = TouchPhase::Ended;
        break;
    default: // left the page with the button held
        phase = TouchPhase::Canceled;
        break;
    }
    float ratio = theHost->pixelRatio();
    theHost->fingers().event(TouchCoalescer::mouse(), phase, static_cast<float>(e->targetX) * ratio,
                             static_cast<float>(e->targetY) * ratio);
    return EM_TRUE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    theHost->fitCanvas();
    return EM_FALSE;
}

EM_BOOL onAnimationFrame(double nowMs, void*) {
    theHost->animationFrame(nowMs);
    return EM_TRUE;
}

} // namespace

// ---- the host ----

void WebHost::fitCanvas() {
    int w = 0, h = 0;
    float ratio = 1;
    qf_js_canvas_fit(&w, &h, &ratio);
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
    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(canvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(canvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseleave_callback(canvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    fitCanvas();
    frame_.repaint();
    draw();
    emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
}

void WebHost::animationFrame(double nowMs) {
    if (ended_) return;
    // The real time since the last frame; after the page was hidden, not all of it.
    double dt = lastFrameMs_ < 0 ? 1.0 / 60.0 : (nowMs - lastFrameMs_) / 1000.0;
    lastFrameMs_ = nowMs;
    dt = std::clamp(dt, 0.0, 0.25);
    afterFrame(frame_.run(static_cast<float>(dt)));
}

void WebHost::runFrame(float dt, const std::vector<Touch>& topLeftTouches) {
    if (ended_) return;
    afterFrame(frame_.run(dt, topLeftTouches));
}

void WebHost::afterFrame(const FrameResult& result) {
    if (frame_.engine().quitRequested()) {
        ended_ = true;
        qf_js_show_ended();
        return;
    }
    if (result.changed || !drawn_) draw();
}

namespace {
// Colours in CSS form, 8 bits a channel.
std::string cssColor(const Rgba& c) {
    auto byte = [](float v) {
        return static_cast<int>(std::lround(static_cast<double>(clamp01(v)) * 255.0));
    };
    char out[48];
    std::snprintf(out, sizeof out, "rgba(%d,%d,%d,%.3g)", byte(c.r), byte(c.g), byte(c.b),
                  static_cast<double>(std::round(clamp01(c.a) * 255.0f) / 255.0f));
    return out;
}
} // namespace

void WebHost::draw() {
    if (ended_) return;
    const DisplayList& list = frame_.picture();
    qf_js_draw_clear(cssColor(list.background).c_str());
    for (const DrawCmd& c : list.cmds) {
        std::string color = cssColor(c.color);
        if (c.kind == DrawCmd::Kind::Rect)
            qf_js_draw_rect(c.box.x, c.box.y, c.box.w, c.box.h, c.radius, color.c_str());
        else
            qf_js_draw_text(c.text.c_str(), c.box.x + c.box.w * 0.5f, c.box.y + c.box.h * 0.5f,
                            c.textSize, c.bold ? 1 : 0, color.c_str());
    }
    drawn_ = true;
    ++redraws_;
}

} // namespace qf::web
