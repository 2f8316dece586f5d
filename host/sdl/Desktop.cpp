#include "Desktop.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qf::sdl {

void StdoutLog::line(const char* level, std::string_view text) const {
    if (!shown_) return;
    std::fprintf(stdout, "%s%.*s\n", level, static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
}

void audioEvent(SdlAudio& audio, const SDL_Event& e) {
    if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture)
        audio.deviceRemoved(e.adevice.which);
    else if (e.type != 0 && e.type == SdlAudio::newsEvent())
        audio.news();
}

namespace {

double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// A press: the event whose frame the player waits to see.
bool pressWaiting() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP) > 0 ||
           SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) > 0 ||
           SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FINGERDOWN, SDL_FINGERUP) > 0;
}

// Sleeps until the next frame is due at `next` (seconds()), unless a press comes first:
// true then, and that frame runs at once (the one that shows the press), not up to a
// frame's period later. Other events met on the way (the pointer moving, the sound's
// news) are taken in as they come.
bool pressBefore(Window& window, const std::function<void(const SDL_Event&)>& events, double next) {
    for (double now = seconds(); next > now; now = seconds()) {
        int ms = static_cast<int>(std::ceil((next - now) * 1000.0));
        if (!SDL_WaitEventTimeout(nullptr, ms)) return false; // the frame is due
        if (pressWaiting()) return true;
        window.pump(events);
        if (window.closed()) return false;
    }
    return false;
}

} // namespace

int play(Window& window, Engine& engine, SdlAudio& audio, Callback<void()> shown) {
    auto events = [&audio](const SDL_Event& e) { audioEvent(audio, e); };
    double last = seconds(), next = last;
    float dt = 1.0f / 60.0f; // the first frame's step
    while (true) {
        window.pump(events);
        if (window.closed() || engine.quitRequested()) break;
        FrameResult r = window.frame(dt);
        if (engine.quitRequested()) break;
        if (!audio.opened() && window.firstPresentDone()) audio.openAtFirstSound();
        if (shown && window.firstPresentDone()) {
            shown();
            shown = {};
        }

        int fps = engine.targetFrameRate() > 0 ? engine.targetFrameRate() : 60;
        double period = 1.0 / fps, now = seconds();
        if (r.atRest && audio.opened()) {
            // Nothing moves: wait for an event, or for what is due. The frame that
            // follows runs with the usual step, as if the frames between had run.
            if (std::isinf(r.untilDue))
                SDL_WaitEvent(nullptr);
            else
                SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(r.untilDue * 1000.0)) + 1);
            now = seconds();
            window.pass(now - last - period);
            last = now;
            next = now;
            dt = static_cast<float>(period);
            continue;
        }
        next += period;
        if (next < now - period) next = now; // fell behind (a stall): no rush to catch up
        if (next > now && pressBefore(window, events, next)) {
            // The frame due at `next`, early: its step is the one it would have had, and
            // the frames after it keep their times.
            dt = static_cast<float>(std::clamp(next - last, 0.0, 0.1));
            last = next;
            continue;
        }
        now = seconds();
        // A long stall (a dragged window, a suspended laptop) counts as a tenth of a second.
        dt = static_cast<float>(std::clamp(now - last, 0.0, 0.1));
        last = now;
    }
    return 0;
}

} // namespace qf::sdl
