#include "Desktop.h"

#include "AdsCommands.h"
#include "EndOfRun.h"
#include "GameCommands.h"
#include "Scenes/GameScene.h"
#include "ScriptFile.h"
#include "WindowIcon.h"

#include "host/Basic.h"
#include "host/ScriptRunner.h"
#include "host/SimulatedAds.h"
#include "host/native/DesktopMotion.h"
#include "host/native/SpawnUrlOpener.h"
#include "host/native/SqlitePrefs.h"
#include "host/sdl/Desktop.h"
#include "host/sdl/SdlAudio.h"
#include "host/sdl/StartStamp.h"
#include "host/sdl/Window.h"
#include "host/sdl/WindowDriver.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include <sys/random.h>

namespace app {

namespace {

// Writes to stderr only; callers that want the message in the log as well send it there
// themselves.
void complain(const std::string& what) {
    std::fprintf(stderr, "quadflip: %s\n", what.c_str());
}

// Where the store is kept: "" for one in memory. `why` says why when that is not what
// was asked for.
std::string prefsPath(const Options& opt, bool scripted, const char*& why) {
    why = nullptr;
    if (!opt.prefs.empty()) return opt.prefs;
    // A scripted run keeps its store in memory unless told otherwise: replaying a script
    // never touches the player's own progress.
    if (scripted) return "";
    std::string path = qf::defaultPrefsPath();
    if (path.empty())
        why = N_("no place for the store (neither $XDG_DATA_HOME nor $HOME is set): progress "
                 "is kept for this run only; use --prefs PATH");
    return path;
}

// The store, opened, and what it had to say as it opened.
struct OpenedPrefs {
    std::unique_ptr<qf::PrefsStore> store;
    std::string problem, problemSaid; // in English for the log, and in the player's words
    std::string noticeSaid;
};

// The store at `path` ("" for one in memory). It tells nothing itself (tellPrefs does),
// so that it may be opened on a thread of its own.
OpenedPrefs openPrefs(const std::string& path) {
    OpenedPrefs out;
    if (path.empty()) {
        out.store = std::make_unique<qf::MemoryPrefs>();
        return out;
    }
    auto store = std::make_unique<qf::SqlitePrefs>(path, nullptr, game::risingKeys(),
                                                   game::fewestMovesKeys(), game::storeKeys(),
                                                   game::storeRanges());
    out.problem = store->problem();
    out.problemSaid = store->problemSaid();
    out.noticeSaid = store->noticeSaid();
    out.store = std::move(store);
    return out;
}

void tellPrefs(const OpenedPrefs& opened, const char* why, qf::Log& log) {
    if (why) {
        complain(qf::tr(why));
        log.error(why);
    }
    if (!opened.problem.empty()) {
        complain(opened.problemSaid); // the player's words; the log's are English
        log.error(opened.problem);
    }
    if (!opened.noticeSaid.empty()) complain(opened.noticeSaid);
}

// A fresh seed from the system's entropy, as std::random_device would give it, without
// the part of the C++ library that the start needs for nothing else.
unsigned freshSeed() {
    unsigned seed = 0;
    // With no flags the call can wait until the system's entropy pool is ready. If it fails or
    // gives fewer bytes than asked, the clock below supplies the seed.
    if (::getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed)) return seed;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<unsigned>(t.tv_nsec) ^ static_cast<unsigned>(t.tv_sec);
}

std::unique_ptr<qf::ads::SimulatedAds> makeAds(const Options& opt, bool scripted) {
    auto options = scripted ? qf::ads::SimulatedAdsOptions::scripted(!opt.noAds)
                            : qf::ads::SimulatedAdsOptions::played(!opt.noAds);
    if (opt.noAds) options.enabled = false;
    // Applied after the preset, so a cap from the options replaces the one a scripted or played
    // run starts with.
    if (opt.adCap) options.setCap(*opt.adCap);
    return std::make_unique<qf::ads::SimulatedAds>(options);
}

// Less motion where the desktop asks for it (its animations turned off), unless the
// game already has it (--reduced-motion).
void followDesktopMotion(qf::Engine& engine, qf::Log& log) {
    if (engine.reducedMotion() || qf::desktopMotion() != qf::DesktopMotion::Less) return;
    engine.setReducedMotion(true);
    log.info("Less motion: the desktop's animations are off.");
}

} // namespace

int runDesktop(const Options& opt) {
    qf::sdl::startStamp("main");
    endWindowOnSignals();
    const bool scripted = !opt.script.empty();
    qf::StdioOut out(stdout), err(stderr);
    qf::ScriptLog scriptLog(out);
    qf::sdl::StdoutLog playLog(opt.verbose);
    qf::Log& log = scripted ? static_cast<qf::Log&>(scriptLog) : playLog;
    ScriptText script;
    if (scripted) {
        script = readScript(opt.script);
        if (!script.problem.empty()) {
            err.write(script.message() + "\n");
            return 2;
        }
    }

    if (SDL_Init(0) != 0) {
        complain(qf::format(qf::tr("cannot start SDL: {why}"), {{"why", SDL_GetError()}}));
        return 1;
    }
    int code = 1;
    {
        // The store is opened while the window is made (the first picture needs what it
        // holds, such as the light or dark mode), once a display has answered: with no
        // window to show, the store is left as it is.
        const char* noPlace = nullptr;
        const std::string path = prefsPath(opt, scripted, noPlace);
        OpenedPrefs opened;
        qf::sdl::Window window;
        std::string problem = window.open("quadflip", &log, {QF_APP_ID, app::windowIconPng()},
                                          [&opened, &path] { opened = openPrefs(path); });
        if (!problem.empty()) {
            complain(problem);
            opened = {};
            SDL_Quit();
            return 1;
        }
        if (!opened.store) opened = openPrefs(path); // (not asked: open gave up on its thread)
        tellPrefs(opened, noPlace, log);
        std::unique_ptr<qf::PrefsStore> prefs = std::move(opened.store);
        // Xlib ends the program itself when the X server goes: the last write is still
        // made and told then.
        lastWordsOnExit(prefs.get(), &log);
        qf::sdl::startStamp("store");
        qf::SeededRandom random(opt.seed.value_or(scripted ? 1u : freshSeed()));
        qf::sdl::SdlAudio audio(log, scripted);
        // A script's run says at once whether it has sound; a player's game opens its
        // window first and looks for the sound device when the first sound plays.
        if (scripted) audio.open();
        qf::RecordingUrls recordedUrls;
        qf::SpawnUrlOpener browser(&log, "xdg-open",
                                   qf::SpawnUrlOpener::programPageFolders(QF_DATA_FROM_BIN));
        // The game's own pages in the language it speaks, where that page ships.
        qf::PagesInLanguage urls(
            scripted ? static_cast<qf::UrlOpener&>(recordedUrls) : browser,
            qf::PagesInLanguage::Shipped::bind<&qf::SpawnUrlOpener::hasOwnPage>(browser));
        std::unique_ptr<qf::ads::SimulatedAds> ads = makeAds(opt, scripted);
        qf::Services services{&log,
                              prefs.get(),
                              &random,
                              &audio,
                              &urls,
                              ads.get(),
                              &qf::currentCatalogue(),
                              window.textMeasure()};
        {
            qf::Engine engine(services, qf::RuntimePlatform::Desktop, window.pixelWidth(),
                              window.pixelHeight());
            engine.setReducedMotion(opt.reducedMotion);
            window.attach(engine);
            browser.reportOn(&engine.mainThread());
            bool started = game::startGame(engine);
            qf::sdl::startStamp("scene");
            if (!started) {
                complain(qf::tr("the game scene could not be loaded"));
            } else if (scripted) {
                // Before the script: its `motion` has the last word.
                followDesktopMotion(engine, log);
                window.setRest(!opt.noRest);
                qf::sdl::WindowDriver driver(window, engine);
                driver.setEventHook(
                    [&audio](const SDL_Event& e) { qf::sdl::audioEvent(audio, e); });
                qf::ScriptRunner runner(driver, scriptLog, out, err);
                runner.setProgramName("quadflip");
                game::addGameCommands(runner, {&engine, &audio, &recordedUrls});
                addAdsCommands(runner, *ads);
                driver.addCommands(runner);
                // `urls open`: the pages go to the desktop's browser too, as in a game.
                auto urlsCommand = [&recordedUrls, &browser](const qf::ScriptRunner::Call& c) {
                    if (c.args[0] != "open" && c.args[0] != "record")
                        return std::string("urls takes open or record");
                    recordedUrls.forward = c.args[0] == "open" ? &browser : nullptr;
                    return std::string();
                };
                runner.addCommand("urls", 1, 1, qf::ScriptRunner::Command::to(urlsCommand));
                qf::addWaitCommand(runner, driver);
                code = runner.run(script.text);
            } else {
                window.setRest(!opt.noRest);
                // Once the first picture is shown: the start does not wait for GIO.
                auto desktopMotion = [&engine, &log] { followDesktopMotion(engine, log); };
                code =
                    qf::sdl::play(window, engine, audio, qf::Callback<void()>::to(desktopMotion));
            }
            browser.reportOn(nullptr); // the engine's queue goes with it
        }
        code = finishRun(*prefs, &log, code);
    }
    SDL_Quit();
    return code;
}

} // namespace app
