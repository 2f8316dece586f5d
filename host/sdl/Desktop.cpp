#include "Desktop.h"

#include "SdlAudio.h"
#include "Window.h"
#include "WindowDriver.h"

#include "Scenes/GameScene.h"
#include "app/GameCommands.h"
#include "app/ScriptFile.h"

#include "host/Basic.h"
#include "host/ScriptRunner.h"
#include "host/native/SqlitePrefs.h"

#include "app/AdsCommands.h"
#include "host/SimulatedAds.h"
#include "host/native/SpawnUrlOpener.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

// Sanitizer builds: what the system's libraries under SDL keep until exit (D-Bus, X11,
// the sound libraries) is theirs to free, not a leak of the game's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libasound.so\n"
           "leak:libpulse\n";
}

namespace qf::sdl {

namespace {

// Standard output and error for the runner, through stdio like the rest of the
// desktop program's few lines of text.
class StdioOut : public qf::TextOut {
  public:
    explicit StdioOut(FILE* file) : file_(file) {}
    void write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), file_); }
    void flush() override { std::fflush(file_); }

  private:
    FILE* file_;
};

void complain(const std::string& what) {
    std::fprintf(stderr, "quadflip: %s\n", what.c_str());
}

// The log of the game as a player runs it: one line each, flushed, on standard output.
class StdoutLog : public qf::Log {
  public:
    void info(std::string_view text) override { line("[info] ", text); }
    void error(std::string_view text) override { line("[error] ", text); }

  private:
    static void line(const char* level, std::string_view text) {
        std::fprintf(stdout, "%s%.*s\n", level, static_cast<int>(text.size()), text.data());
        std::fflush(stdout);
    }
};

std::unique_ptr<qf::PrefsStore> openPrefs(const app::Options& opt, bool scripted, qf::Log& log) {
    std::string path = opt.prefs;
    if (path.empty()) {
        // A scripted run keeps its store in memory unless told otherwise: replaying a
        // script never touches the player's own progress.
        if (scripted) return std::make_unique<qf::MemoryPrefs>();
        path = qf::defaultPrefsPath();
        if (path.empty()) {
            std::string why = "no place for the store (neither $XDG_DATA_HOME nor $HOME is "
                              "set): progress is kept for this run only; use --prefs PATH";
            complain(why);
            log.error(why);
            return std::make_unique<qf::MemoryPrefs>();
        }
    }
    auto store = std::make_unique<qf::SqlitePrefs>(
        path, nullptr, std::vector<std::string>{game::kProgressKey}, game::fewestMovesKeys());
    if (!store->problem().empty()) {
        complain(store->problem());
        log.error(store->problem());
    }
    if (!store->notice().empty()) complain(store->notice());
    return store;
}

std::unique_ptr<qf::ads::SimulatedAds> makeAds(const app::Options& opt, bool scripted) {
    auto options = scripted ? qf::ads::SimulatedAdsOptions::scripted(!opt.noAds)
                            : qf::ads::SimulatedAdsOptions::played(!opt.noAds);
    if (opt.noAds) options.enabled = false;
    if (opt.adCap) options.frequencyCap = *opt.adCap;
    return std::make_unique<qf::ads::SimulatedAds>(options);
}

double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// The game as a player runs it: up to 60 frames a second kept by sleeping, each
// frame's time step measured; at rest, no frames at all: the program sleeps until
// input comes or something is due.
int play(Window& window, qf::Engine& engine, SdlAudio& audio) {
    auto events = [&audio](const SDL_Event& e) {
        if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture)
            audio.deviceRemoved(e.adevice.which);
    };
    double last = seconds(), next = last;
    float dt = 1.0f / 60.0f; // the first frame's step
    while (true) {
        window.pump(events);
        if (window.closed() || engine.quitRequested()) break;
        qf::FrameResult r = window.frame(dt);
        if (engine.quitRequested()) break;
        if (!audio.opened() && window.firstPresentDone()) audio.open();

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
        if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000.0));
        now = seconds();
        // A long stall (a dragged window, a suspended laptop) counts as a tenth of a second.
        dt = static_cast<float>(std::clamp(now - last, 0.0, 0.1));
        last = now;
    }
    return 0;
}

} // namespace

int runDesktop(const app::Options& opt) {
    const bool scripted = !opt.script.empty();
    StdioOut out(stdout), err(stderr);
    qf::ScriptLog scriptLog(out);
    StdoutLog playLog;
    qf::Log& log = scripted ? static_cast<qf::Log&>(scriptLog) : playLog;
    app::ScriptText script;
    if (scripted) {
        script = app::readScript(opt.script);
        if (!script.problem.empty()) {
            err.write(script.message() + "\n");
            return 2;
        }
    }

    if (SDL_Init(0) != 0) {
        complain(std::string("cannot start SDL: ") + SDL_GetError());
        return 1;
    }
    int code = 1;
    {
        Window window;
        std::string problem = window.open("quadflip", &log);
        if (!problem.empty()) {
            complain(problem);
            SDL_Quit();
            return 1;
        }
        std::unique_ptr<qf::PrefsStore> prefs = openPrefs(opt, scripted, log);
        qf::SeededRandom random(opt.seed.value_or(scripted ? 1u : std::random_device{}()));
        SdlAudio audio(log, scripted);
        // A script's run says at once whether it has sound; a player's game opens its
        // window first and the sound device right after the first frame is shown.
        if (scripted) audio.open();
        qf::RecordingUrls recordedUrls;
        qf::SpawnUrlOpener browser(&log, "xdg-open",
                                   qf::SpawnUrlOpener::programPageFolders(QF_DATA_FROM_BIN));
        qf::UrlOpener* urls = scripted ? static_cast<qf::UrlOpener*>(&recordedUrls) : &browser;
        std::unique_ptr<qf::ads::SimulatedAds> ads = makeAds(opt, scripted);
        qf::Services services{&log, prefs.get(), &random, &audio, urls, ads.get()};
        {
            qf::Engine engine(services, qf::RuntimePlatform::Desktop, window.pixelWidth(),
                              window.pixelHeight());
            window.attach(engine);
            browser.reportOn(engine.mainThread());
            if (!game::startGame(engine)) {
                complain("the game scene could not be loaded");
            } else if (scripted) {
                window.setRest(!opt.noRest);
                WindowDriver driver(window, engine);
                driver.setEventHook([&audio](const SDL_Event& e) {
                    if (e.type == SDL_AUDIODEVICEREMOVED && !e.adevice.iscapture)
                        audio.deviceRemoved(e.adevice.which);
                });
                qf::ScriptRunner runner(driver, scriptLog, out, err);
                game::addGameCommands(runner, {&engine, &audio, &recordedUrls});
                app::addAdsCommands(runner, *ads);
                driver.addCommands(runner);
                // `urls open`: the pages go to the desktop's browser too, as in a game.
                runner.addCommand("urls", 1, 1,
                                  [&](const qf::ScriptRunner::Args& a) -> std::string {
                                      if (a[0] != "open" && a[0] != "record")
                                          return "urls takes open or record";
                                      recordedUrls.forward = a[0] == "open" ? &browser : nullptr;
                                      return "";
                                  });
                qf::addWaitCommand(runner, driver);
                code = runner.run(script.text);
            } else {
                window.setRest(!opt.noRest);
                code = play(window, engine, audio);
            }
        }
        if (std::string lost = qf::unsavedAtExit(*prefs); !lost.empty()) {
            complain(lost);
            log.error(lost);
        }
    }
    SDL_Quit();
    return code;
}

} // namespace qf::sdl
