// quadflip in the browser: the game scene on the web back end. Built twice: the
// player's page, and the developer's page (QF_PAGE_SCRIPTS) with window.quadflip.run(text)
// for scripted plays against the live game.
#include "Scenes/GameScene.h"

#include "host/ScriptRunner.h" // the runner's readers of numbers
#include "host/SimulatedAds.h"
#include "host/web/WebHost.h"
#include "host/web/WebJs.h"

#if QF_PAGE_SCRIPTS
#include "AdsCommands.h"
#include "GameCommands.h"
#include "ScriptFile.h"

#include "host/web/WebScriptDriver.h"

// Makes window.quadflip.run(text) call qf_run_script (web_scripts.js).
extern "C" void qf_js_install_run();
#endif

#include <emscripten/emscripten.h>

#include <memory>
#include <string>

namespace {

struct Page {
    qf::web::ConsoleLog log;
    qf::web::LocalStoragePrefs prefs{game::risingKeys(), game::fewestMovesKeys()};
    qf::SeededRandom random;
    qf::web::WebAudio audio;
    qf::web::NewTabUrls urls;
    qf::web::PageCatalogue catalogue; // the player's language, when not English
    std::unique_ptr<qf::ads::SimulatedAds> ads;
    std::unique_ptr<qf::Engine> engine;
    std::unique_ptr<qf::web::WebHost> host;
#if QF_PAGE_SCRIPTS
    bool scripted = false; // a script has been run on the page: the ads are uncapped
    std::string lastOutput;
    int lastExitCode = 0;
#endif
};

Page* page = nullptr;

} // namespace

#if QF_PAGE_SCRIPTS
namespace {

// `print redraws`: how often the page has drawn the canvas.
std::string redraws(qf::web::WebHost& host, const qf::ScriptRunner::Call&, std::string& line) {
    line = "redraws ";
    qf::appendInt(line, host.redraws());
    return std::string();
}

} // namespace

extern "C" {

// The longest script quadflip.run takes, as the native runner reads it.
EMSCRIPTEN_KEEPALIVE int qf_max_script_bytes() {
    return static_cast<int>(app::kMaxScriptBytes);
}

// Runs a script of `length` bytes against the live game (null when it is longer than
// the page copies); the text returned stays valid until the next call. Every byte
// counts, a NUL byte too, as the native runner reads a file.
EMSCRIPTEN_KEEPALIVE const char* qf_run_script(const char* text, int length) {
    if (!text || length < 0 || static_cast<std::size_t>(length) > app::kMaxScriptBytes) {
        page->lastExitCode = 2;
        // As the native runner refuses one from a file.
        page->lastOutput = std::string("quadflip: script: cannot read the script given to "
                                       "quadflip.run: ") +
                           app::kTooLongWords + "\n";
        return page->lastOutput.c_str();
    }
    qf::StringOut out, err;
    qf::ScriptLog scriptLog(out);
    page->log.also = &scriptLog;
    qf::web::WebScriptDriver driver(*page->host);
    qf::ScriptRunner runner(driver, scriptLog, out, err);
    runner.setProgramName("quadflip");
    game::addGameCommands(runner, {page->engine.get(), &page->audio, &page->urls});
    app::addAdsCommands(runner, *page->ads);
    if (!page->scripted) {
        // Scripted runs meet no frequency cap unless they set one ("ads cap").
        page->scripted = true;
        qf::ads::SimulatedAdsOptions o = page->ads->options();
        o.setCap(0);
        page->ads->setOptions(o);
    }
    runner.addPrint("redraws", 0, 0, qf::ScriptRunner::Print::bind<redraws>(*page->host));
    page->lastExitCode = runner.run(std::string_view(text, static_cast<std::size_t>(length)));
    page->log.also = nullptr;
    page->lastOutput = out.text + err.text;
    return page->lastOutput.c_str();
}

EMSCRIPTEN_KEEPALIVE int qf_last_exit_code() {
    return page ? page->lastExitCode : -1;
}

} // extern "C"
#endif

int main() {
    page = new Page;
#if !QF_PAGE_SCRIPTS
    page->log.shown = false; // the engine's log is the developer's page's
#endif
    page->random.seed(static_cast<std::uint32_t>(qf_js_seed()));
    char adsParam[16];
    qf_js_query("ads", adsParam, sizeof adsParam);
    // The test ads of the simulated SDK; ?ads=off turns them off, ?adcap=SECONDS sets
    // the frequency cap (default 90 seconds of play per interstitial and none in the
    // first 90, 0 none).
    auto adOptions = qf::ads::SimulatedAdsOptions::played(std::string(adsParam) != "off");
    char capParam[16];
    qf_js_query("adcap", capParam, sizeof capParam);
    float cap = 0;
    if (capParam[0] && qf::parseFloat(capParam, cap) && cap >= 0)
        adOptions.setCap(static_cast<double>(cap));
    page->ads = std::make_unique<qf::ads::SimulatedAds>(adOptions);
    // The player's language is in place before the scene is built: its first texts are in it.
    qf::Services services{&page->log,
                          &page->prefs,
                          &page->random,
                          &page->audio,
                          &page->urls,
                          page->ads.get(),
                          page->catalogue.load() ? &page->catalogue : nullptr};
    page->engine = std::make_unique<qf::Engine>(services, qf::RuntimePlatform::Web, 390, 844);
    page->host = std::make_unique<qf::web::WebHost>(*page->engine);
    page->host->fitCanvas(); // the scene starts on the real screen size
    if (!game::startGame(*page->engine)) {
        page->log.shown = true; // a page that cannot start says so
        page->log.error("quadflip: the game scene could not be loaded");
        return 1;
    }
    page->host->start();
#if QF_PAGE_SCRIPTS
    qf_js_install_run();
    qf_js_install_api(0); // the developer's page is not kept for offline play
#else
    qf_js_install_api(1);
#endif
    return 0;
}
