/*
 * Turns the command line into an Options and holds the --help text. parseOptions lets getopt_long
 * walk a copy of the arguments, checks the values as they come and stops at the first problem,
 * returning it as a translated line; "" means that `out` can be used. A new option touches several
 * places that must agree: the enum of codes, the kLong table, the switch, the Options struct and
 * usage().
 */
#include "Options.h"

#include "host/Language.h"
#include "host/ScriptRunner.h"

#include <getopt.h>

#include <vector>

namespace app {

// The document's name is put in after translation, so a translated text has to keep the {scripts}
// placeholder.
std::string usage(const std::string& scriptsDoc) {
    // TRANSLATORS: the program's --help; keep the options, the keys' names and the
    // columns as they are, and the lines under 80 characters.
    return qf::format(
        qf::tr("usage: quadflip [options]\n"
               "\n"
               "Plays quadflip in a window. Touch a tile to flip it and its neighbours;\n"
               "turn all 16 tiles to one colour to win.\n"
               "\n"
               "keys:\n"
               "  arrows, Tab, Shift+Tab   move the focus over what can be touched\n"
               "  Enter, Space             touch the focused tile or button\n"
               "  Escape                   back: Levels on the board, Back on the other screens,\n"
               "                           the close button of an ad\n"
               "  U or Ctrl+Z              undo; Shift+U or Ctrl+Y redo\n"
               "  H, R                     hint, restart\n"
               "\n"
               "options (a value after a space or an '='; '--' ends the options):\n"
               "  --headless        run without a window (needs --script)\n"
               "  --script FILE     play the scripted input in FILE ('-' for standard input);\n"
               "                    see {scripts} for the format\n"
               "  --prefs PATH      keep progress and settings in the file PATH instead of\n"
               "                    $XDG_DATA_HOME/quadflip/prefs.db (scripts: in memory)\n"
               "  --no-ads          no banner, and interstitials never load\n"
               "  --no-rest         run every frame in full, even when nothing moves (a check\n"
               "                    that resting changes nothing)\n"
               "  --reduced-motion  less motion: screens change and the title shows at once,\n"
               "                    tiles turn at once (without it, as the desktop's own\n"
               "                    animation setting says)\n"
               "  --verbose         print the engine's log while playing in the window (a\n"
               "                    scripted or headless run always prints it)\n"
               "  --seed N          seed the random levels (0 to 4294967295)\n"
               "  --ad-cap SECONDS  at most one interstitial per SECONDS of play, and none in\n"
               "                    the first SECONDS (default 90; 0: no cap; scripts: no cap\n"
               "                    unless they say 'ads cap')\n"
               "  -h, --help        show this text\n"
               "  --version         show the program's version\n"
               "\n"
               "exit status: 0 when the game ends or a script runs to its end; 1 when an\n"
               "expectation of a script does not hold or the game cannot start; 2 for a bad\n"
               "option or script line; 3 when the last change to the store could not be saved\n"
               "(what changed since is lost with the run); 128 + N when signal N stopped a\n"
               "script without a window.\n"),
        {{"scripts", scriptsDoc}});
}

namespace {

// getopt_long's answers for the options that have no letter of their own.
enum : int {
    // Starting at 256 keeps these codes clear of any character getopt_long can answer, such as
    // 'h', '?' or ':'. The tests against 256 below rely on it to tell a long-only option from a
    // letter.
    kHeadless = 256,
    kScript,
    kPrefs,
    kNoAds,
    kNoRest,
    kReducedMotion,
    kVerbose,
    kSeed,
    kAdCap,
    kVersion,
};

// The null flag pointers make getopt_long return the last column. --help returns 'h' and so shares
// the case of -h. The entry of zeros ends the table for getopt_long and for the loop in nameOf.
// GNU getopt_long also takes unambiguous beginnings (`--see 5` for --seed), so a new name can make
// a shortened one ambiguous.
const option kLong[] = {
    {"headless", no_argument, nullptr, kHeadless},
    {"script", required_argument, nullptr, kScript},
    {"prefs", required_argument, nullptr, kPrefs},
    {"no-ads", no_argument, nullptr, kNoAds},
    {"no-rest", no_argument, nullptr, kNoRest},
    {"seed", required_argument, nullptr, kSeed},
    {"reduced-motion", no_argument, nullptr, kReducedMotion},
    {"ad-cap", required_argument, nullptr, kAdCap},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"verbose", no_argument, nullptr, kVerbose},
    {nullptr, 0, nullptr, 0},
};

// "--seed" for the long option that getopt_long answered `val` for, "-h" for a letter.
std::string nameOf(int val) {
    // kSeed gives "--seed". The test for 256 keeps 'h' from matching the --help entry, so it falls
    // through to "-h".
    for (const option* o = kLong; o->name; ++o)
        if (o->val == val && val >= 256) return std::string("--") + o->name;
    return std::string("-") + static_cast<char>(val);
}

// What the command line said, as written: "--foo" of "--foo=1".
std::string asWritten(const char* arg) {
    std::string a = arg ? arg : "";
    // Cuts at the first '=' for arguments that begin with "--"; "-x=1" stays whole.
    if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) a.resize(a.find('='));
    return a;
}

} // namespace

// Members of `out` that the command line does not mention keep the caller's values, and a repeated
// option overwrites the earlier one. On an error `out` may be partly filled. The parser works
// through getopt's global variables, so two calls must not run at the same time.
std::string parseOptions(int argc, char** argv, Options& out) {
    // getopt_long keeps its place between calls: from the start each time, saying
    // nothing itself (the messages are ours, one line each).
    optind = 0;
    opterr = 0;
    // getopt_long may reorder argv; a copy leaves the caller's as it was.
    std::vector<char*> args(argv, argv + argc);
    // The copy takes argc pointers and leaves out the null that ends argv, so it is put back here.
    args.push_back(nullptr);
    for (;;) {
        int index = -1;
        // The leading ':' makes a missing value come back as ':' instead of '?', which lets the
        // two get different messages.
        const int c = getopt_long(argc, args.data(), ":h", kLong, &index);
        if (c == -1) break;
        // For '?' and ':' the answer is not an option's code; those cases get the name from optopt
        // instead.
        const std::string name = c == '?' || c == ':' ? "" : nameOf(c);
        const std::string value = optarg ? optarg : "";
        // `--seed=` and `--script ""` both arrive with an empty optarg. Refusing them before the
        // switch means that the cases below don't see an empty value, and "" in out.script or
        // out.prefs keeps meaning "not given".
        if ((c >= 256 || c == 'h') && optarg && value.empty())
            return qf::format(qf::tr("option {option} needs a non-empty value"),
                              {{"option", name}});
        switch (c) {
        case kHeadless:
            out.headless = true;
            break;
        case 'h':
            out.help = true;
            break;
        case kVersion:
            out.version = true;
            break;
        case kNoAds:
            out.noAds = true;
            break;
        case kNoRest:
            out.noRest = true;
            break;
        case kReducedMotion:
            out.reducedMotion = true;
            break;
        case kVerbose:
            out.verbose = true;
            break;
        case kScript:
            // "-" is passed on as it is; readScript takes it for standard input.
            out.script = value;
            break;
        case kPrefs: {
            // A path, always: SQLite would take these for a store in memory or an address
            // with settings of its own (no locking, a memory-only mode), and keep
            // progress nowhere.
            std::string head = value.substr(0, 5);
            // Lowers ASCII letters by hand, whatever the locale, so "FILE:x" is refused like
            // "file:x". "./file:x" passes, since its first five characters are "./fil".
            for (char& ch : head)
                if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
            if (value == ":memory:" || head == "file:")
                return qf::format(
                    head == "file:"
                        ? qf::tr("option --prefs needs the path of a file, not '{value}' (SQLite "
                                 "would read it as an address; for a file of that name write "
                                 "./{value})")
                        : qf::tr("option --prefs needs the path of a file, not '{value}' (SQLite "
                                 "would read it as a store in memory; for a file of that name "
                                 "write ./{value})"),
                    {{"value", qf::shown(value)}});
            out.prefs = value;
            break;
        }
        case kSeed: {
            long long n = 0;
            // Parsed into a wider type so that the range is checked before the cast: 4294967296 is
            // refused here, where a bare cast to 32 bits would turn it into 0.
            if (!qf::parseInt(value, n) || n < 0 || n > 4294967295LL)
                return qf::format(
                    qf::tr("option --seed needs a whole number from 0 to 4294967295, not "
                           "'{value}'"),
                    {{"value", qf::shown(value)}});
            out.seed = static_cast<std::uint32_t>(n);
            break;
        }
        case kAdCap: {
            float s = 0;
            // 0 is accepted and means no cap, which differs from leaving the option out, when
            // adCap stays empty. The upper bound is one day in seconds.
            if (!qf::parseFloat(value, s) || s < 0 || s > 86400)
                return qf::format(
                    qf::tr("option --ad-cap needs game seconds from 0 to 86400, not '{value}'"),
                    {{"value", qf::shown(value)}});
            out.adCap = static_cast<double>(s);
            break;
        }
        // optopt holds the code of the option that lacks its value: `--seed` as the last argument
        // leaves kSeed there, and the message names "--seed".
        case ':':
            return qf::format(qf::tr("option {option} needs a value"),
                              {{"option", nameOf(optopt)}});
        default: {
            // A long option given a value it does not take names itself in optopt.
            if (optopt >= 256)
                return qf::format(qf::tr("option {option} takes no value"),
                                  {{"option", nameOf(optopt)}});
            // An unknown letter is in optopt, so -x gives "-x". An unknown long option leaves 0
            // there, and the argument just passed, args[optind - 1], is shown instead: "--foo" for
            // `--foo=1`. The bounds on optind keep that index inside the arguments.
            const std::string bad =
                optopt > 0 ? std::string("-") + static_cast<char>(optopt)
                           : asWritten(optind > 0 && optind <= argc ? args[optind - 1] : nullptr);
            return qf::format(qf::tr("unknown option '{option}'"), {{"option", qf::shown(bad)}});
        }
        }
    }
    // What is left from optind on is not an option, and the first such argument is named. After
    // `--` this holds for anything: `-- --seed` reports "--seed" as unexpected.
    if (optind < argc)
        return qf::format(qf::tr("unexpected argument '{argument}'"),
                          {{"argument", qf::shown(args[optind])}});
    // Checked after the loop because --script may come before or after --headless.
    if (out.headless && out.script.empty()) return qf::tr("--headless needs --script FILE");
    return "";
}

} // namespace app
