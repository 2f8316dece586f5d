/*
 * Gives a script runner the `solve` command and a set of prints that turn the game's state into
 * text. addGameCommands binds the handlers to the engine or to a recorder; a print handler fills
 * `line` and returns "", or returns the reason it has nothing to read. The handlers keep nothing
 * between calls: they read static fields such as LvlManager::quadz afresh and look components up
 * by object name, so `board`, `moves` and the like need a loaded game scene.
 */
#include "GameCommands.h"

#include "Game/Play/MoveCounter.h"
#include "Game/Play/ResultCard.h"
#include "Game/Rules/Board.h"
#include "Game/Rules/BoardSolver.h"
#include "Game/Rules/Levels.h"
#include "Scripts/LvlChanger.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/quad.h"

namespace game {

// Reads the tiles with no check that the game scene is there; board() asks noGameScene() first,
// and another caller has to make sure of it too.
std::string boardLine() {
    return "board " + Board::read(LvlManager::quadz).letters(" ");
}

// Like boardLine(), leaves the scene check to its caller. Without a main camera `mover` stays at
// 0, 0, 0 and the line is still whole. A win is read from the screen, not from a flag: it is DText
// being visible, and a null DText counts as not won.
std::string stateLine(qf::Engine& engine) {
    qf::Vec3 mover{};
    if (qf::Camera* cam = engine.mainCamera()) mover = cam->gameObject().position;
    bool won = LvlManager::DText && LvlManager::DText->renderer.visible;
    std::string line = "state changeNo=";
    qf::appendInt(line, LvlChangerTrigger::changeNo);
    line += LvlManager::StopUpdate ? " StopUpdate=1" : " StopUpdate=0";
    line += quad::GameStopper ? " GameStopper=1" : " GameStopper=0";
    line += LvlChanger::LvlChangerEnabler ? " LvlChangerEnabler=1" : " LvlChangerEnabler=0";
    line += LvlManager::startFlag ? " startFlag=1" : " startFlag=0";
    line += " SaveGame=";
    qf::appendInt(line, LvlManager::SaveGame);
    line += won ? " won=1 mover=" : " won=0 mover=";
    qf::appendFloats(line, {mover.x, mover.y, mover.z});
    return line;
}

namespace {

using Call = qf::ScriptRunner::Call;

// The object "quad0" stands for the whole game scene. The result is an error text, "" when the
// scene is loaded, so a handler can return it as it is.
const char* noGameScene(qf::Engine& engine) {
    return engine.scene().find("quad0") ? "" : "the game scene is not loaded";
}

// Null both when the object is missing and when it lacks the component; callers answer the two
// cases with the same message.
MoveCounter* moveCounter(qf::Engine& engine) {
    qf::SceneObject* o = engine.scene().find("MovesLine");
    return o ? o->getComponent<MoveCounter>() : nullptr;
}

std::string board(qf::Engine& engine, const Call&, std::string& line) {
    std::string e = noGameScene(engine);
    if (e.empty()) line = boardLine();
    return e;
}

std::string state(qf::Engine& engine, const Call&, std::string& line) {
    std::string e = noGameScene(engine);
    if (e.empty()) line = stateLine(engine);
    return e;
}

// "= moves N par P best B|none hints H" and "= hint quadK|none".
std::string moves(qf::Engine& engine, const Call&, std::string& line) {
    MoveCounter* m = moveCounter(engine);
    if (!m) return "the game scene has no move counter";
    line = "moves ";
    qf::appendInt(line, m->moves());
    line += " par ";
    qf::appendInt(line, m->par());
    line += " best ";
    // A negative best means that there is none yet; 0 would be printed as a number.
    if (m->best() < 0)
        line += "none";
    else
        qf::appendInt(line, m->best());
    line += " hints ";
    qf::appendInt(line, m->hints());
    return "";
}

std::string hint(qf::Engine& engine, const Call&, std::string& line) {
    MoveCounter* m = moveCounter(engine);
    if (!m) return "the game scene has no move counter";
    // No hint is an answer, not an error. A hinted tile 5 gives "hint quad5", the name that `tap`
    // takes.
    if (m->hintedTile() < 0) {
        line = "hint none";
    } else {
        line = "hint quad";
        qf::appendInt(line, m->hintedTile());
    }
    return "";
}

// "= text NAME LINE / LINE", what the object shows, or "= text NAME none".
std::string text(qf::Engine& engine, const Call& c, std::string& line) {
    // Indexing args[0] relies on `text` being registered with exactly one argument, the 1, 1 in
    // addGameCommands.
    const std::string name(c.args[0]);
    qf::SceneObject* o = engine.scene().find(name);
    if (!o) return "no object named '" + name + "'";
    line = "text " + name;
    const std::string& label = o->renderer.label;
    // An object that exists but shows nothing (inactive, invisible or without a label) prints
    // "none"; a name that is not in the scene is an error.
    if (!o->active || !o->renderer.visible || label.empty()) {
        line += " none";
        return "";
    }
    line += " ";
    // Line breaks in the label become " / " to keep the answer on one line: "A\nB" prints as "A /
    // B".
    for (char ch : label)
        line += ch == '\n' ? std::string(" / ") : std::string(1, ch);
    return "";
}

// "= card level N moves M par P best B|none new 0|1 hint 0|1", or "= card none".
std::string card(qf::Engine& engine, const Call&, std::string& line) {
    qf::SceneObject* o = engine.scene().find("Results");
    const ResultCard* card = o ? o->getComponent<ResultCard>() : nullptr;
    if (!card) return "the game scene has no result card";
    // A card that is not up is a normal answer, so a script can check for its absence; an error is
    // returned when the component itself is missing.
    if (!card->cardShown()) {
        line = "card none";
        return "";
    }
    const ResultCard::Result& r = card->result();
    line = "card level ";
    qf::appendInt(line, r.level);
    line += " moves ";
    qf::appendInt(line, r.moves);
    line += " par ";
    qf::appendInt(line, r.par);
    line += " best ";
    if (r.best < 0)
        line += "none";
    else
        qf::appendInt(line, r.best);
    line += r.newBest ? " new 1" : " new 0";
    line += r.hint ? " hint 1" : " hint 0";
    return "";
}

std::string camera(qf::Engine& engine, const Call&, std::string& line) {
    qf::Camera* cam = engine.mainCamera();
    if (!cam) return "the scene has no camera";
    const qf::Rgba& b = cam->backgroundColor;
    line = "camera size=";
    qf::appendFloat(line, cam->orthographicSize);
    line += " background=";
    qf::appendFloats(line, {b.r, b.g, b.b, b.a});
    return "";
}

// One line per page opened so far; the last one is returned to the runner.
std::string opened(qf::RecordingUrls& urls, const Call& c, std::string& line) {
    const auto& pages = urls.opened;
    line = "opened ";
    if (pages.empty()) line += "none";
    for (size_t i = 0; i < pages.size(); ++i) {
        // With pages A and B, "opened A" is emitted when i reaches 1 and `line` starts again,
        // leaving "opened B" for the caller. A single page is never emitted here.
        if (i > 0) {
            c.runner.emit(line);
            line = "opened ";
        }
        line += pages[i];
    }
    return "";
}

std::string sounds(qf::RecordingAudio& audio, const Call&, std::string& line) {
    const auto& played = audio.played;
    line = "sounds";
    // Unlike `opened`, all names go on one line, in the order of the record.
    for (const std::string& s : played) {
        line += " ";
        line += s;
    }
    if (played.empty()) line += " none";
    return "";
}

// `solve`: taps, one after another, the tiles of the fewest touches that win the board
// as it stands (the lowest first), as `tap quadK` would.
std::string solve(qf::Engine& engine, const Call& c) {
    std::string e = noGameScene(engine);
    if (!e.empty()) return e;
    // Worked out once, before the first tap, because the taps change the board being read. Bit K
    // stands for quadK: taps of 33 (bits 0 and 5) touches quad0 and then quad5. The loop ends at
    // the first tap that fails, whose error is returned, or once the runner is quitting.
    const BoardSolver::Bits taps = BoardSolver::solve(Board::read(LvlManager::quadz).bits()).taps;
    for (int tile = 0; tile < Board::kTiles && e.empty() && !c.runner.quit(); ++tile)
        if (taps & (1u << tile)) e = c.runner.tap("quad" + std::to_string(tile));
    return e;
}

} // namespace

// `ctx.engine` must not be null, as it is dereferenced unchecked. The handlers take the engine and
// the recorders by reference, so those objects have to live as long as the commands can run; `ctx`
// itself may be a temporary.
void addGameCommands(qf::ScriptRunner& runner, const CommandContext& ctx) {
    // The level table's counts, as ${levels} and ${levelButtons} in scripts, and the last
    // level's number as ${last} ("tap Level${last}").
    runner.define("levels", std::to_string(kLevelCount));
    runner.define("levelButtons", std::to_string(kLevelButtons));
    runner.define("last", std::to_string(kLevelCount));
    // And the fewest moves that win it, as ${lastPar}.
    runner.define("lastPar",
                  std::to_string(BoardSolver::solve(startingBoard(kLevelCount).bits()).count));
    using Print = qf::ScriptRunner::Print;
    qf::Engine& engine = *ctx.engine;
    // Added as a command rather than a print because it acts on the board and has no line to give
    // back.
    runner.addCommand("solve", 0, 0, qf::ScriptRunner::Command::bind<solve>(engine));
    runner.addPrint("board", 0, 0, Print::bind<board>(engine));
    runner.addPrint("state", 0, 0, Print::bind<state>(engine));
    runner.addPrint("moves", 0, 0, Print::bind<moves>(engine));
    runner.addPrint("hint", 0, 0, Print::bind<hint>(engine));
    runner.addPrint("camera", 0, 0, Print::bind<camera>(engine));
    runner.addPrint("text", 1, 1, Print::bind<text>(engine));
    runner.addPrint("card", 0, 0, Print::bind<card>(engine));
    // Without a recorder there is no list to print from, so the command is left out altogether.
    if (ctx.urls) runner.addPrint("opened", 0, 0, Print::bind<opened>(*ctx.urls));
    if (ctx.audio) runner.addPrint("sounds", 0, 0, Print::bind<sounds>(*ctx.audio));
}

} // namespace game
