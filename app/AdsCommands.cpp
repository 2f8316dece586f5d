/*
 * Lets a script steer the simulated ads and print their state. Each handler returns an empty
 * string on success and the error text otherwise; the print handler also fills the line to show.
 * Settings go through a copy of the ads' options, while closing an ad acts on the ads directly.
 */
#include "AdsCommands.h"

namespace app {

using qf::ads::SimulatedAds;
using Call = qf::ScriptRunner::Call;

// With no banner, an interstitial ready after one load and none shown yet, this gives "ads
// banner=0 interstitial=ready loads=1 shows=0".
std::string adsLine(const SimulatedAds& ads) {
    std::string line = ads.bannerShown() ? "ads banner=1" : "ads banner=0";
    line += " interstitial=";
    line += qf::ads::stateName(ads.interstitialState());
    line += " loads=";
    qf::appendInt(line, ads.loads());
    line += " shows=";
    qf::appendInt(line, ads.shows());
    return line;
}

namespace {

// `text` with the word in quotes after it: "'ads open' takes ok or fail: 'maybe'".
std::string withWord(const char* text, std::string_view word, const char* after = "'") {
    std::string m = text;
    m.append(word.data(), word.size());
    m += after;
    return m;
}

// "ads fill", "ads nofill", "ads delay SECONDS", "ads cap SECONDS", "ads open ok|fail".
std::string adsSetting(SimulatedAds& ads, const Call& c) {
    qf::ScriptRunner::Args a = c.args;
    // All changes are made to this copy and handed back only at the end, so a command that fails
    // leaves the ads as they were.
    qf::ads::SimulatedAdsOptions o = ads.options();
    // The index follows the order of the words: fill 0, nofill 1, delay 2, cap 3, open 4. The
    // tests below rely on it, so a new word belongs at the end.
    const int what = qf::wordIndex(a[0], "fill nofill delay cap open");
    if (what < 0)
        return withWord("unknown ads setting '", a[0],
                        "' (fill, nofill, delay SECONDS, open ok|fail)");
    // The two words without a value are dealt with first; the next branch then makes sure that
    // a[1] exists for the others.
    if (what <= 1) {
        if (a.size() != 1) return withWord("'ads ", a[0], "' takes no value");
        // The network fills every request from now on, banners and interstitials.
        o.fill = o.bannerFill = what == 0;
    } else if (a.size() != 2) {
        return what == 2   ? "'ads delay' needs the delay in game seconds"
               : what == 3 ? "'ads cap' needs the game seconds between interstitials (0: none)"
                           : "'ads open' takes ok or fail";
    } else if (what == 4) {
        const int answer = qf::wordIndex(a[1], "ok fail");
        if (answer < 0) return withWord("'ads open' takes ok or fail: '", a[1]);
        o.openSucceeds = answer == 0;
    } else {
        float s = 0;
        // The top limit is an hour for the delay and a day for the cap, both in seconds.
        const float most = what == 2 ? 3600 : 86400;
        if (!qf::parseFloat(a[1], s) || s < 0 || s > most)
            return withWord(what == 2 ? "ads delay must be 0 to 3600 game seconds: '"
                                      : "ads cap must be 0 to 86400 game seconds: '",
                            a[1]);
        if (what == 2)
            o.loadDelay = static_cast<double>(s);
        else
            o.setCap(static_cast<double>(s));
    }
    ads.setOptions(o);
    return "";
}

std::string adAction(SimulatedAds& ads, const Call& c) {
    if (c.args[0] != "close") return withWord("unknown ad action '", c.args[0], "' (close)");
    // Closing is an error unless an interstitial is on screen, so a script that expects an ad
    // fails here when none came up.
    if (ads.interstitialState() != SimulatedAds::State::Shown)
        return "no interstitial is shown to close";
    ads.closeShown();
    return "";
}

std::string adsPrint(SimulatedAds& ads, const Call&, std::string& line) {
    line = adsLine(ads);
    return "";
}

} // namespace

void addAdsCommands(qf::ScriptRunner& runner, SimulatedAds& ads) {
    using Command = qf::ScriptRunner::Command;
    // The numbers are the fewest and the most arguments. At least one is required, which is why
    // the handlers read the first without a check.
    runner.addCommand("ads", 1, 2, Command::bind<adsSetting>(ads));
    runner.addCommand("ad", 1, 1, Command::bind<adAction>(ads));
    runner.addPrint("ads", 0, 0, qf::ScriptRunner::Print::bind<adsPrint>(ads));
}

} // namespace app
