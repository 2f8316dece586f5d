// What the benchmarks run on: quiet services (nothing recorded, nothing grows from
// one iteration to the next) and the whole game scene driven by touches in engine
// coordinates, as the platform would hand them over.
#pragma once

#include "Scenes/GameScene.h"
#include "Scripts/LvlChanger.h"

#include "host/Basic.h"
#include "host/Engine.h"
#include "host/FramePath.h"
#include "host/SimulatedAds.h"

#include <memory>
#include <string>
#include <vector>

namespace qfbench {

inline constexpr float kDt = 1.0f / 60.0f;

class NullLog : public qf::Log {
  public:
    void info(std::string_view) override {}
    void error(std::string_view) override {}
};

class NullAudio : public qf::AudioSink {
  public:
    void play(const qf::AudioClip&) override { ++plays; }
    long plays = 0;
};

// Ads: none by default (the figures are the game's and the engine's), or the
// simulated SDK that the headless and desktop programs run with.
struct QuietServices {
    explicit QuietServices(bool simulatedAds = false) {
        if (simulatedAds)
            simulated = std::make_unique<qf::ads::SimulatedAds>(
                qf::ads::SimulatedAdsOptions::scripted(true));
    }
    NullLog log;
    qf::MemoryPrefs prefs;
    qf::SeededRandom random{1};
    NullAudio audio;
    qf::RecordingUrls urls;
    qf::ads::NoAds noAds;
    std::unique_ptr<qf::ads::SimulatedAds> simulated;
    qf::Services services() {
        qf::ads::AdsSdk* ads = simulated ? static_cast<qf::ads::AdsSdk*>(simulated.get()) : &noAds;
        return {&log, &prefs, &random, &audio, &urls, ads};
    }
};

// A fresh run of the game, stepped frame by frame.
class GameRun {
  public:
    explicit GameRun(bool simulatedAds = false)
        : quiet(simulatedAds), engine(quiet.services(), qf::RuntimePlatform::Desktop, 1080, 1920) {
        ok = game::startGame(engine);
        path.setWindowSize(1080, 1920);
        step();
    }

    void step(std::vector<qf::Touch> touches = {}) { engine.step(kDt, std::move(touches)); }
    // One frame as the programs run it: the frame path (at rest, or step, paint and
    // the redraw decision). Touches in window pixels, origin top-left.
    qf::FrameResult frame(const std::vector<qf::Touch>& windowTouches = {}) {
        return path.run(kDt, windowTouches);
    }
    // Engine coordinates (bottom-left, y up) to window pixels (top-left, y down).
    qf::Touch inWindow(qf::Touch t) const {
        t.y = static_cast<float>(engine.screenHeight()) - t.y;
        return t;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            step();
    }

    // A finger on the centre of the on-screen object of that name (engine
    // coordinates: origin bottom-left, y up).
    bool touchOn(const std::string& name, qf::TouchPhase phase, qf::Touch& out) {
        qf::Camera* cam = engine.mainCamera();
        if (!cam) return false;
        const float w = static_cast<float>(engine.screenWidth());
        const float h = static_cast<float>(engine.screenHeight());
        for (qf::SceneObject* o : engine.scene().findAll(name)) {
            qf::Vec3 p = cam->worldToScreenPoint(o->position);
            if (p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h) {
                out = {0, p.x, p.y, phase};
                return true;
            }
        }
        return false;
    }

    bool tap(const std::string& name) {
        qf::Touch t;
        if (!touchOn(name, qf::TouchPhase::Began, t)) return false;
        step({t});
        t.phase = qf::TouchPhase::Ended;
        step({t});
        return true;
    }

    // Title -> level select -> level `n`, then long enough for every glide and the
    // title's colour fades to be over: what is left is the game at rest.
    bool openLevel(int n) {
        if (!tap("Play")) return false;
        frames(200);
        if (!tap("Level" + std::to_string(n))) return false;
        frames(1200);
        return atRest();
    }

    bool atRest() const { return engine.routineCount() == 0 && !LvlChanger::LvlChangerEnabler; }

    QuietServices quiet;
    qf::Engine engine;
    qf::FramePath path{engine};
    bool ok = false;
};

} // namespace qfbench
