#include "Options.h"

#include "host/ScriptRunner.h"

namespace app {

std::string usage(const std::string& scriptsDoc) {
    return "usage: quadflip [options]\n"
           "\n"
           "Plays quadflip in a window. Touch a tile to flip it and its neighbours;\n"
           "turn all 16 tiles to one colour to win.\n"
           "\n"
           "keys:\n"
           "  arrows, Tab, Shift+Tab   move the focus over what can be touched\n"
           "  Enter, Space             touch the focused tile or button\n"
           "  Escape                   the back key\n"
           "\n"
           "options:\n"
           "  --headless        run without a window (needs --script)\n"
           "  --script FILE     play the scripted input in FILE ('-' for standard input);\n"
           "                    see " +
           scriptsDoc +
           " for the format\n"
           "  --prefs PATH      keep progress and settings in PATH instead of\n"
           "                    $XDG_DATA_HOME/quadflip/prefs.db (scripts: in memory)\n"
           "  --no-ads          no banner, and interstitials never load\n"
           "  --no-rest         run every frame in full, even when nothing moves (a check\n"
           "                    that resting changes nothing)\n"
           "  --seed N          seed the random levels (0 to 4294967295)\n"
           "  --ad-cap SECONDS  at most one interstitial per SECONDS of play (default 90;\n"
           "                    0: no cap; scripts: no cap unless they say 'ads cap')\n"
           "  --help            show this text\n";
}

std::string parseOptions(int argc, char** argv, Options& out) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) -> std::string {
            if (i + 1 >= argc) return "option " + a + " needs a value";
            into = argv[++i];
            if (into.empty()) return "option " + a + " needs a non-empty value";
            return "";
        };
        std::string e;
        if (a == "--headless")
            out.headless = true;
        else if (a == "--help" || a == "-h")
            out.help = true;
        else if (a == "--no-ads")
            out.noAds = true;
        else if (a == "--no-rest")
            out.noRest = true;
        else if (a == "--script")
            e = value(out.script);
        else if (a == "--prefs")
            e = value(out.prefs);
        else if (a == "--seed") {
            std::string v;
            e = value(v);
            long long n = 0;
            if (e.empty() && (!qf::parseInt(v, n) || n < 0 || n > 4294967295LL))
                e = "option --seed needs a whole number from 0 to 4294967295, not '" +
                    qf::shown(v) + "'";
            if (e.empty()) out.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--ad-cap") {
            std::string v;
            e = value(v);
            float s = 0;
            if (e.empty() && (!qf::parseFloat(v, s) || s < 0 || s > 86400))
                e = "option --ad-cap needs game seconds from 0 to 86400, not '" + qf::shown(v) +
                    "'";
            if (e.empty()) out.adCap = static_cast<double>(s);
        } else
            e = "unknown option '" + qf::shown(a) + "'";
        if (!e.empty()) return e;
    }
    if (out.headless && out.script.empty()) return "--headless needs --script FILE";
    return "";
}

} // namespace app
