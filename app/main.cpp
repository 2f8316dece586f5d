// quadflip: the desktop game, and with --headless the scripted runner.
#include "AdsCommands.h"
#include "EndOfRun.h"
#include "GameCommands.h"
#include "Options.h"
#include "Scenes/GameScene.h"
#include "ScriptFile.h"

#include "host/Basic.h"
#include "host/ScriptRunner.h"
#include "host/headless/HeadlessDriver.h"
#include "host/native/GettextCatalogue.h"
#include "host/native/InstallDirs.h"
#include "host/native/SqlitePrefs.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#ifdef QF_HAVE_SDL
#include "Desktop.h"

#include "host/sdl/StartStamp.h"
#endif

namespace {

// One line on standard error. Through stdio, as the rest of the program's text: iostreams
// would set up their objects and locale at every start, for these few lines.
void complain(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// The headless driver, ending the run at the next frame once a signal asks for it.
class EndingDriver : public qf::HeadlessDriver {
  public:
    using HeadlessDriver::HeadlessDriver;
    void runFrame(float dt, const std::vector<qf::Touch>& topLeftTouches) override {
        if (app::endRequested() != 0) engine().quit();
        HeadlessDriver::runFrame(dt, topLeftTouches);
    }
};

int runHeadless(const app::Options& opt) {
    // Every line out as soon as it is written: a run stopped by a signal (Ctrl-C, a
    // time limit) leaves everything it printed so far, as it does on a terminal.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    const app::ScriptText script = app::readScript(opt.script);
    if (!script.problem.empty()) {
        complain(script.message());
        return 2;
    }
    qf::StdioOut out(stdout), err(stderr);
    qf::ScriptLog log(out);
    std::unique_ptr<qf::PrefsStore> prefs;
    if (!opt.prefs.empty()) {
        auto store = std::make_unique<qf::SqlitePrefs>(opt.prefs, nullptr, game::risingKeys(),
                                                       game::fewestMovesKeys(), game::storeKeys(),
                                                       game::storeRanges());
        if (!store->problem().empty()) complain("quadflip: " + store->problemSaid());
        if (!store->notice().empty()) complain("quadflip: " + store->noticeSaid());
        prefs = std::move(store);
    } else {
        prefs = std::make_unique<qf::MemoryPrefs>();
    }
    qf::SeededRandom random(opt.seed.value_or(1u));
    qf::RecordingAudio audio;
    qf::RecordingUrls urls;
    qf::PagesInLanguage pages(urls); // the game's own pages in the language it speaks
    qf::ads::SimulatedAds ads(qf::ads::SimulatedAdsOptions::scripted(!opt.noAds));
    qf::Services services{
        &log, prefs.get(), &random, &audio, &pages, &ads, &qf::currentCatalogue()};
    qf::Engine engine(services, qf::RuntimePlatform::Desktop, 1080, 1920);
    EndingDriver driver(engine);
    driver.setRest(!opt.noRest);
    driver.engine().setReducedMotion(opt.reducedMotion);
    qf::ScriptRunner runner(driver, log, out, err);
    runner.setProgramName("quadflip");
    game::addGameCommands(runner, {&engine, &audio, &urls});
    app::addAdsCommands(runner, ads);
    qf::addWaitCommand(runner, driver);
    if (!game::startGame(engine)) {
        complain(std::string("quadflip: ") + qf::tr("the game scene could not be loaded"));
        return 1;
    }
    // From here on a signal ends the run at the next frame, through the way out below.
    app::endRunOnSignals();
    int code = runner.run(script.text);
    if (int signal = app::endRequested(); signal != 0) code = 128 + signal;
    return app::finishRun(*prefs, nullptr, code);
}

// The script format's document: the installed copy beside an installed program, the
// source tree's otherwise.
std::string scriptsDoc() {
#ifdef QF_DOC_FROM_BIN
    std::string doc = qf::installedDir(qf::programPath(), QF_DOC_FROM_BIN);
    if (!doc.empty()) return doc + "/scripts.md";
#endif
    return "docs/scripts.md";
}

// Writes `text` to standard output: 0, or 1 when it could not be written all (a full
// disk, a closed pipe), said on standard error.
int told(const std::string& text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    if (std::fflush(stdout) == 0 && written) return 0;
    const int why = errno;
    complain("quadflip: " + (why ? qf::format(qf::tr("cannot write to standard output: {why}"),
                                              {{"why", std::strerror(why)}})
                                 : std::string(qf::tr("cannot write to standard output"))));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
#ifdef QF_HAVE_SDL
    qf::sdl::startStamp("entry");
#endif
    // A file size limit (ulimit -f) would end the program at the write that passes it,
    // taking the win being stored with it. Ignored, the write fails with EFBIG instead,
    // and the store keeps the value and tells it as a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // The player's language, for everything the program says to the player from here on
    // (the game's texts, --help, what it tells on standard error).
    qf::GettextCatalogue catalogue("quadflip",
                                   qf::localeDirFor(qf::programPath(), QF_LOCALE_FROM_BIN));
    qf::CatalogueInUse inUse(&catalogue);
    app::Options opt;
    std::string bad = app::parseOptions(argc, argv, opt);
    if (!bad.empty()) {
        // TRANSLATORS: {problem} is what is wrong with the options (the texts "option ...").
        complain(qf::format(qf::tr("quadflip: {problem} (quadflip --help lists the options)"),
                            {{"problem", bad}}));
        return 2;
    }
    if (opt.help) return told(app::usage(scriptsDoc()));
    if (opt.version) return told("quadflip " QF_VERSION "\n");
    if (opt.headless) return runHeadless(opt);
#ifdef QF_HAVE_SDL
    return app::runDesktop(opt);
#else
    complain(std::string("quadflip: ") +
             qf::tr("this build has no window (built without SDL2); use --headless --script FILE"));
    return 1;
#endif
}
