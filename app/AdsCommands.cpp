#include "AdsCommands.h"

namespace app {

using Args = qf::ScriptRunner::Args;
using qf::ads::SimulatedAds;

std::string adsLine(const SimulatedAds& ads) {
    return std::string("ads banner=") + (ads.bannerShown() ? "1" : "0") +
           " interstitial=" + qf::ads::stateName(ads.interstitialState()) +
           " loads=" + std::to_string(ads.loads()) + " shows=" + std::to_string(ads.shows());
}

// "ads fill", "ads nofill", "ads delay SECONDS", "ads cap SECONDS", "ads open ok|fail".
static std::string adsSetting(SimulatedAds& ads, const Args& a) {
    qf::ads::SimulatedAdsOptions o = ads.options();
    const std::string& what = a[0];
    if (what == "fill" || what == "nofill") {
        if (a.size() != 1) return "'ads " + what + "' takes no value";
        // The network fills every request from now on, banners and interstitials.
        o.fill = o.bannerFill = what == "fill";
    } else if (what == "delay") {
        float s = 0;
        if (a.size() != 2) return "'ads delay' needs the delay in game seconds";
        if (!qf::parseFloat(a[1], s) || s < 0 || s > 3600)
            return "ads delay must be 0 to 3600 game seconds: '" + a[1] + "'";
        o.loadDelay = static_cast<double>(s);
    } else if (what == "cap") {
        float s = 0;
        if (a.size() != 2)
            return "'ads cap' needs the game seconds between interstitials (0: none)";
        if (!qf::parseFloat(a[1], s) || s < 0 || s > 86400)
            return "ads cap must be 0 to 86400 game seconds: '" + a[1] + "'";
        o.frequencyCap = static_cast<double>(s);
    } else if (what == "open") {
        if (a.size() != 2 || (a[1] != "ok" && a[1] != "fail"))
            return "'ads open' takes ok or fail" + (a.size() == 2 ? ": '" + a[1] + "'" : "");
        o.openSucceeds = a[1] == "ok";
    } else {
        return "unknown ads setting '" + what + "' (fill, nofill, delay SECONDS, open ok|fail)";
    }
    ads.setOptions(o);
    return "";
}

void addAdsCommands(qf::ScriptRunner& runner, SimulatedAds& ads) {
    runner.addCommand("ads", 1, 2, [&ads](const Args& a) { return adsSetting(ads, a); });
    runner.addCommand("ad", 1, 1, [&ads](const Args& a) -> std::string {
        if (a[0] != "close") return "unknown ad action '" + a[0] + "' (close)";
        if (ads.interstitialState() != SimulatedAds::State::Shown)
            return "no interstitial is shown to close";
        ads.closeShown();
        return "";
    });
    runner.addPrint("ads", 0, 0, [&ads](const Args&, std::string& line) {
        line = adsLine(ads);
        return std::string();
    });
}

} // namespace app
