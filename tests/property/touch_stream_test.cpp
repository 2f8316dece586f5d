// Long random touch streams over the whole game scene: several fingers, every phase,
// points on objects, between them and off the screen, odd time steps, taps during
// glides and (with the simulated ads SDK) while an interstitial is shown, now and then
// a fresh start on the same store. Part of every stream plays the board towards a win
// so that levels open. After every frame the game's invariants must hold:
//   - every tile shows the default or the selected colour;
//   - both board-check counters are back at 0;
//   - the saved progress never falls, never exceeds 15, and is what the store holds;
//   - exactly the buttons of the first SaveGame + 1 levels can be touched.
// Seeded: a failure names its seed and frame and writes a script that replays the
// stream through `quadflip --headless --script FILE`.
// QF_PROPERTY_FRAMES=N makes every stream N frames long; QF_PROPERTY_SEED=S runs
// only the streams of seed S; QF_PROPERTY_REPLAY=1 writes the replay script always.
#include "../support/BoardSolver.h"
#include "Scenes/GameScene.h"
#include "Scripts/LvlChanger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/quad.h"
#include "Scripts/surroundChanger.h"
#include "app/GameCommands.h"

#include "host/Basic.h"
#include "host/Painter.h"
#include "host/ScriptRunner.h"
#include "host/SimulatedAds.h"
#include "host/headless/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- Winning moves: touches solve the board over GF(2). ----------------------------

using board::inverseMoves;
using board::Mask;
using board::toAllDefault;

// ---- One stream ----------------------------------------------------------------------

struct StreamShape {
    std::uint32_t seed;
    int width, height;
    int frames;
};

std::string describe(const StreamShape& s) {
    return "seed " + std::to_string(s.seed) + " at " + std::to_string(s.width) + "x" +
           std::to_string(s.height);
}

void PrintTo(const StreamShape& s, std::ostream* os) {
    *os << describe(s);
}

const char* phaseWord(qf::TouchPhase p) {
    switch (p) {
    case qf::TouchPhase::Began:
        return "began";
    case qf::TouchPhase::Moved:
        return "moved";
    case qf::TouchPhase::Stationary:
        return "stationary";
    case qf::TouchPhase::Ended:
        return "ended";
    case qf::TouchPhase::Canceled:
        return "cancelled";
    }
    return "began";
}

class Stream {
  public:
    explicit Stream(const StreamShape& shape)
        : shape_(shape), rng_(shape.seed), random_(shape.seed), ads_(adsOptions()),
          engine_({&log_, &prefs_, &random_, &audio_, &urls_, &ads_}, qf::RuntimePlatform::Desktop,
                  shape.width, shape.height),
          driver_(engine_) {
        replay_ << "# Replays touch stream " << describe(shape) << " (tests/property).\n"
                << "screen " << shape.width << " " << shape.height << "\n"
                << "seed " << shape.seed << "\n";
        replay_ << "ads fill\nads delay 0.3\n";
    }

    // Plays the whole stream; returns what went wrong, or "".
    std::string play() {
        engine_.addSceneUnloadHook([this] { ++sceneLoads_; });
        if (!game::startGame(engine_)) return "the game scene did not load";
        for (frame_ = 1; frame_ <= shape_.frames; ++frame_) {
            if (chance(0.0015)) reload();
            if (chance(0.01)) toggleKey();
            const float dt = nextDt();
            std::vector<qf::Touch> touches = nextTouches();
            replay_ << "dt " << qf::formatFloat(dt) << "\n";
            for (const qf::Touch& t : touches)
                replay_ << "touch " << phaseWord(t.phase) << " " << qf::formatFloat(t.x) << " "
                        << qf::formatFloat(t.y) << " " << t.fingerId << "\n";
            replay_ << "frames 1\n";
            const int loadsBefore = sceneLoads_;
            driver_.runFrame(dt, touches);
            // A scene loaded at the end of this frame (Home) has woken but not started:
            // the game's state holds again after its first frame, and is checked then.
            if (sceneLoads_ != loadsBefore) continue;
            if (std::string e = checkInvariants(); !e.empty()) return e;
        }
        return "";
    }

    std::string replay() { return replay_.str(); }
    int frame() const { return frame_; }
    int wins() const { return wins_; }
    int savedLevels() const { return lastSave_; }
    int adTaps() const { return adTaps_; }

  private:
    static qf::ads::SimulatedAdsOptions adsOptions() {
        qf::ads::SimulatedAdsOptions o;
        o.fill = true;
        o.loadDelay = 0.3;
        return o;
    }

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng_);
    }

    void reload() {
        replay_ << "load GameScene\n";
        engine_.loadScene(game::kSceneName);
    }

    void toggleKey() {
        keyDown_ = !keyDown_;
        replay_ << "key escape " << (keyDown_ ? "down" : "up") << "\n";
        engine_.setKeyHeld(qf::KeyCode::Escape, keyDown_);
    }

    float nextDt() {
        if (chance(0.85)) return 1.0f / 60.0f;
        switch (pick(0, 4)) {
        case 0:
            return 0.0f;
        case 1:
            return 1e-4f;
        case 2:
            return 0.25f;
        case 3:
            return 1.5f;
        default:
            return uniform(0.0f, 0.1f);
        }
    }

    // Where a finger lands, in top-left pixels.
    struct Point {
        float x, y;
    };

    Point centreOf(const qf::SceneObject& o) {
        qf::Vec3 p = engine_.mainCamera()->worldToScreenPoint(o.position);
        return {p.x, static_cast<float>(shape_.height) - p.y};
    }

    bool onScreen(Point p) const {
        return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(shape_.width) &&
               p.y <= static_cast<float>(shape_.height);
    }

    Point somewhere() {
        const float w = static_cast<float>(shape_.width), h = static_cast<float>(shape_.height);
        int kind = pick(0, 9);
        if (kind < 6 && engine_.mainCamera()) {
            // The centre of something that takes touches, a little off now and then.
            std::vector<Point> targets;
            for (auto& o : engine_.scene().objects())
                if (o->active && o->collider && o->collider->enabled)
                    if (Point p = centreOf(*o); onScreen(p)) targets.push_back(p);
            if (!targets.empty()) {
                Point p = targets[pick(0, static_cast<int>(targets.size()) - 1)];
                if (chance(0.3)) p = {p.x + uniform(-40, 40), p.y + uniform(-40, 40)};
                return p;
            }
        }
        if (kind < 8) return {uniform(0, w), uniform(0, h)};
        // Off the screen, on its edges, or far away.
        switch (pick(0, 4)) {
        case 0:
            return {-1.0f, uniform(0, h)};
        case 1:
            return {w, h};
        case 2:
            return {uniform(-3 * w, 4 * w), -uniform(1, 5000)};
        case 3:
            return {uniform(0, w), h + uniform(1, 5000)};
        default:
            return {-1e7f, 1e7f};
        }
    }

    // A winning move when the board is live, so that the stream opens levels.
    bool winningTouch(Point& out) {
        if (!quad::GameStopper || LvlChanger::LvlChangerEnabler) return false;
        for (const qf::SceneObject* t : LvlManager::quadz)
            if (!t) return false;
        Mask moves = toAllDefault(Board::read(LvlManager::quadz).bits());
        if (moves == 0) return false;
        std::vector<int> tiles;
        for (int i = 0; i < 16; ++i)
            if (moves & (1u << i)) tiles.push_back(i);
        Point p = centreOf(*LvlManager::quadz[tiles[pick(0, static_cast<int>(tiles.size()) - 1)]]);
        if (!onScreen(p)) return false;
        out = p;
        return true;
    }

    std::vector<qf::Touch> nextTouches() {
        std::vector<qf::Touch> touches;
        const float w = static_cast<float>(shape_.width), h = static_cast<float>(shape_.height);
        if (engine_.ads().coversGame()) {
            // A full-screen ad: taps anywhere, and now and then on its close button.
            if (chance(0.2)) {
                qf::PixelRect close = qf::ads::adCloseRect(shape_.width, shape_.height);
                touches.push_back({0, close.x + close.w / 2, close.y + close.h / 2,
                                   chance(0.5) ? qf::TouchPhase::Began : qf::TouchPhase::Ended});
                ++adTaps_;
            } else if (chance(0.3)) {
                touches.push_back(
                    {pick(0, 3), uniform(0, w), uniform(0, h), qf::TouchPhase::Began});
                ++adTaps_;
            }
            return touches;
        }
        Point win{};
        if (chance(0.25) && winningTouch(win)) {
            touches.push_back({0, win.x, win.y, qf::TouchPhase::Began});
            return touches;
        }
        int fingers = pick(0, 10);
        fingers = fingers < 5 ? 0 : fingers < 8 ? 1 : fingers < 10 ? 2 : 4;
        for (int f = 0; f < fingers; ++f) {
            Point p = somewhere();
            auto phase = static_cast<qf::TouchPhase>(pick(0, 4));
            touches.push_back({pick(0, 5), p.x, p.y, phase});
        }
        return touches;
    }

    std::string fail(const std::string& what) const {
        return "frame " + std::to_string(frame_) + ": " + what;
    }

    std::string checkInvariants() {
        for (int i = 0; i < 16; ++i) {
            const qf::SceneObject* t = LvlManager::quadz[i];
            if (!t) return fail("tile " + std::to_string(i) + " is not registered");
            const qf::Rgba& c = t->renderer.material.color;
            if (!qf::colorsEqual(c, quad::dc) && !qf::colorsEqual(c, quad::sc))
                return fail("tile " + std::to_string(i) + " shows " + qf::formatFloat(c.r) + "," +
                            qf::formatFloat(c.g) + "," + qf::formatFloat(c.b) + "," +
                            qf::formatFloat(c.a) + ", neither dc nor sc");
        }
        if (LvlManager::sCount != 0 || LvlManager::dCount != 0)
            return fail(
                "the board-check counters are sCount=" + std::to_string(LvlManager::sCount) +
                " dCount=" + std::to_string(LvlManager::dCount));
        const int save = LvlManager::SaveGame;
        if (save < lastSave_)
            return fail("SaveGame fell from " + std::to_string(lastSave_) + " to " +
                        std::to_string(save));
        if (save > 15) return fail("SaveGame is " + std::to_string(save) + ", over 15");
        if (save > lastSave_) ++wins_;
        lastSave_ = save;
        const int stored = prefs_.getInt("Save", 0);
        if (stored != save)
            return fail("SaveGame is " + std::to_string(save) + " but the store holds " +
                        std::to_string(stored));
        for (int k = 0; k < 16; ++k) {
            const qf::SceneObject* b = LvlManager::lvlUnlock[k];
            if (!b || !b->collider)
                return fail("level button " + std::to_string(k) + " is missing");
            if (b->collider->enabled != (k <= save))
                return fail("level button " + std::to_string(k) + " is " +
                            (b->collider->enabled ? "open" : "locked") + " with SaveGame " +
                            std::to_string(save));
        }
        return "";
    }

    StreamShape shape_;
    std::mt19937 rng_;
    qf::BufferLog log_;
    qf::MemoryPrefs prefs_;
    qf::SeededRandom random_;
    qf::RecordingAudio audio_;
    qf::RecordingUrls urls_;
    qf::ads::SimulatedAds ads_;
    qf::Engine engine_;
    qf::HeadlessDriver driver_;
    std::ostringstream replay_;
    int frame_ = 0;
    int wins_ = 0;
    int lastSave_ = 0;
    int adTaps_ = 0;
    int sceneLoads_ = 0;
    bool keyDown_ = false;
};

int framesFromEnv(int fallback) {
    const char* v = std::getenv("QF_PROPERTY_FRAMES");
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// Phone, tall phone, tablet and a narrow window: the layout differs, the rules do not.
std::vector<StreamShape> streams() {
    const int frames = framesFromEnv(10000);
    std::vector<StreamShape> all = {
        {1, 1080, 1920, frames}, {2, 1080, 2340, frames}, {3, 1536, 2048, frames},
        {4, 450, 800, frames},   {5, 720, 1280, frames},  {6, 1080, 1920, frames},
    };
    if (const char* s = std::getenv("QF_PROPERTY_SEED")) {
        std::uint32_t seed = static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10));
        std::vector<StreamShape> one;
        for (auto shape : all)
            if (shape.seed == seed) one.push_back(shape);
        if (one.empty()) one.push_back({seed, 1080, 1920, frames});
        return one;
    }
    return all;
}

TEST(WinningMoves, FlipExactlyOneTileEach) {
    // Every tile flipped alone by its row of the inverse: the winning moves are right.
    const auto inv = inverseMoves();
    for (int i = 0; i < 16; ++i) {
        Mask flipped = 0;
        for (int t = 0; t < 16; ++t) {
            if (!(inv[i] & (1u << t))) continue;
            flipped ^= static_cast<Mask>(1u << t);
            for (int n : surroundChanger::neighbours(t))
                flipped ^= static_cast<Mask>(1u << n);
        }
        EXPECT_EQ(flipped, 1u << i) << "tile " << i;
    }
}

class TouchStreams : public ::testing::TestWithParam<StreamShape> {};

TEST_P(TouchStreams, KeepTheGameInvariantsAfterEveryFrame) {
    const StreamShape& shape = GetParam();
    Stream s(shape);
    std::string problem = s.play();
    const bool keep = std::getenv("QF_PROPERTY_REPLAY") != nullptr;
    const std::string file = "touch-stream-" + std::to_string(shape.seed) + ".qf";
    if (!problem.empty() || keep) std::ofstream(file) << s.replay();
    ASSERT_EQ(problem, "") << describe(shape) << "\nreplay: quadflip --headless --script " << file
                           << " (written in the test's working folder)";
    std::cout << "[ stream   ] " << describe(shape) << ": " << shape.frames << " frames, "
              << s.wins() << " levels opened, " << s.adTaps() << " touches on shown ads\n";
    // A stream that never stores progress proves little about it.
    EXPECT_GT(s.wins(), 0) << describe(shape) << " opened no level";
}

INSTANTIATE_TEST_SUITE_P(Seeds, TouchStreams, ::testing::ValuesIn(streams()),
                         [](const ::testing::TestParamInfo<StreamShape>& p) {
                             return "seed" + std::to_string(p.param.seed) + "_" +
                                    std::to_string(p.param.width) + "x" +
                                    std::to_string(p.param.height);
                         });

} // namespace
