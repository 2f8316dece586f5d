#include "GameCommands.h"

#include "Scripts/LvlChanger.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/MoveCounter.h"
#include "Scripts/quad.h"

namespace game {

using qf::formatFloat;

std::string boardLine() {
    std::string line = "board";
    for (int r = 0; r < 4; ++r) {
        line += ' ';
        for (int c = 0; c < 4; ++c) {
            qf::SceneObject* t = LvlManager::quadz[r * 4 + c];
            char ch = 'x';
            if (t && qf::colorsEqual(t->renderer.material.color, quad::sc))
                ch = 'S';
            else if (t && qf::colorsEqual(t->renderer.material.color, quad::dc))
                ch = 'd';
            line += ch;
        }
    }
    return line;
}

std::string stateLine(qf::Engine& engine) {
    qf::Vec3 mover{};
    if (qf::Camera* cam = engine.mainCamera()) mover = cam->gameObject().position;
    bool won = LvlManager::DText && LvlManager::DText->renderer.visible;
    return "state changeNo=" + std::to_string(LvlChangerTrigger::changeNo) +
           " StopUpdate=" + (LvlManager::StopUpdate ? "1" : "0") +
           " GameStopper=" + (quad::GameStopper ? "1" : "0") +
           " LvlChangerEnabler=" + (LvlChanger::LvlChangerEnabler ? "1" : "0") +
           " startFlag=" + (LvlManager::startFlag ? "1" : "0") +
           " SaveGame=" + std::to_string(LvlManager::SaveGame) + " won=" + (won ? "1" : "0") +
           " mover=" + formatFloat(mover.x) + "," + formatFloat(mover.y) + "," +
           formatFloat(mover.z);
}

void addGameCommands(qf::ScriptRunner& runner, const CommandContext& ctx) {
    qf::Engine* engine = ctx.engine;
    auto needScene = [engine]() -> std::string {
        if (!engine->scene().find("quad0")) return "the game scene is not loaded";
        return "";
    };
    runner.addPrint("board", 0, 0, [needScene](const qf::ScriptRunner::Args&, std::string& line) {
        std::string e = needScene();
        if (e.empty()) line = boardLine();
        return e;
    });
    runner.addPrint("state", 0, 0,
                    [needScene, engine](const qf::ScriptRunner::Args&, std::string& line) {
                        std::string e = needScene();
                        if (e.empty()) line = stateLine(*engine);
                        return e;
                    });
    // "= moves N par P best B|none hints H" and "= hint quadK|none".
    auto moves = [engine](bool hint) {
        return [engine, hint](const qf::ScriptRunner::Args&, std::string& line) -> std::string {
            qf::SceneObject* o = engine->scene().find("MovesLine");
            MoveCounter* c = o ? o->getComponent<MoveCounter>() : nullptr;
            if (!c) return "the game scene has no move counter";
            if (hint) {
                line = c->hintedTile() < 0 ? "hint none"
                                           : "hint quad" + std::to_string(c->hintedTile());
                return "";
            }
            line = "moves " + std::to_string(c->moves());
            line += " par " + std::to_string(c->par());
            line +=
                c->best() < 0 ? std::string(" best none") : " best " + std::to_string(c->best());
            line += " hints " + std::to_string(c->hints());
            return "";
        };
    };
    runner.addPrint("moves", 0, 0, moves(false));
    runner.addPrint("hint", 0, 0, moves(true));
    runner.addPrint("camera", 0, 0,
                    [engine](const qf::ScriptRunner::Args&, std::string& line) -> std::string {
                        qf::Camera* cam = engine->mainCamera();
                        if (!cam) return "the scene has no camera";
                        const qf::Rgba& b = cam->backgroundColor;
                        line = "camera size=" + formatFloat(cam->orthographicSize) +
                               " background=" + formatFloat(b.r) + "," + formatFloat(b.g) + "," +
                               formatFloat(b.b) + "," + formatFloat(b.a);
                        return "";
                    });
    if (ctx.urls) {
        qf::RecordingUrls* urls = ctx.urls;
        qf::ScriptRunner* r = &runner;
        runner.addPrint("opened", 0, 0,
                        [urls, r](const qf::ScriptRunner::Args&, std::string& line) -> std::string {
                            // One line per page opened so far; the last one is returned to the
                            // runner.
                            if (urls->opened.empty()) {
                                line = "opened none";
                                return "";
                            }
                            for (size_t i = 0; i + 1 < urls->opened.size(); ++i)
                                r->emit("opened " + urls->opened[i]);
                            line = "opened " + urls->opened.back();
                            return "";
                        });
    }
    if (ctx.audio) {
        qf::RecordingAudio* audio = ctx.audio;
        runner.addPrint("sounds", 0, 0,
                        [audio](const qf::ScriptRunner::Args&, std::string& line) -> std::string {
                            line = "sounds";
                            for (auto& s : audio->played)
                                line += " " + s;
                            if (audio->played.empty()) line += " none";
                            return "";
                        });
    }
}

} // namespace game
