// A fresh run of the whole game on an in-memory platform, driven by touches at the
// screen points of objects, as a player would.
#pragma once

#include "Game/Rules/Board.h"
#include "Scenes/GameScene.h"
#include "Scripts/LvlManager.h"
#include "Scripts/quad.h"

#include "host/Basic.h"
#include "host/headless/HeadlessDriver.h"

#include <memory>
#include <string>

struct GameHarness {
    qf::BufferLog log;
    qf::MemoryPrefs prefs;
    qf::SeededRandom random{1};
    qf::RecordingAudio audio;
    qf::RecordingUrls urls;
    std::unique_ptr<qf::ads::AdsSdk> ads; // no ads unless a test hands its SDK
    qf::Engine engine;
    qf::HeadlessDriver driver{engine};
    float dt = 1.0f / 60.0f;

    explicit GameHarness(int savedLevels = 0, int w = 1080, int h = 1920,
                         std::unique_ptr<qf::ads::AdsSdk> sdk = std::make_unique<qf::ads::NoAds>())
        : ads(std::move(sdk)), engine({&log, &prefs, &random, &audio, &urls, ads.get()},
                                      qf::RuntimePlatform::Desktop, w, h) {
        if (savedLevels) prefs.setInt("Save", savedLevels);
        game::startGame(engine);
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            driver.runFrame(dt, {});
    }

    // The on-screen object of that name (several "Back" buttons exist).
    qf::SceneObject* onScreen(const std::string& name) {
        qf::Camera* cam = engine.mainCamera();
        for (qf::SceneObject* o : engine.scene().findAll(name)) {
            qf::Vec3 p = cam->worldToScreenPoint(o->position);
            if (p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(engine.screenWidth()) &&
                p.y <= static_cast<float>(engine.screenHeight()))
                return o;
        }
        return nullptr;
    }

    // A finger lands on the object's centre and lifts in the next frame.
    bool tap(const std::string& name) {
        qf::SceneObject* o = onScreen(name);
        if (!o) return false;
        qf::Vec3 p = engine.mainCamera()->worldToScreenPoint(o->position);
        float y = static_cast<float>(engine.screenHeight()) - p.y;
        driver.runFrame(dt, {{0, p.x, y, qf::TouchPhase::Began}});
        driver.runFrame(dt, {{0, p.x, y, qf::TouchPhase::Ended}});
        return true;
    }

    // 'S' for the selected colour, 'd' for the default, 'x' for anything else.
    std::string board() const { return Board::read(LvlManager::quadz).letters(); }

    bool won() const { return LvlManager::DText && LvlManager::DText->renderer.visible; }
};
