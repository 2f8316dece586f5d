#include "ScriptRunner.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace qf {

// What printf's "%.9g" makes of a float (nine significant digits, correctly rounded,
// ties to even; trailing zeros dropped), without printf: the page carries no printf.
// The float's exact value is an integer times a power of ten: m * 2^e is (m * 2^e) * 10^0
// when e >= 0, and (m * 5^-e) * 10^e when e < 0; that integer is written out in full.
std::string formatFloat(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::string out = (bits >> 31) ? "-" : "";
    int rawExp = static_cast<int>((bits >> 23) & 0xFF);
    std::uint32_t m = bits & 0x7FFFFF;
    if (rawExp == 0xFF) return out + (m ? "nan" : "inf");
    if (rawExp == 0 && m == 0) return out + "0";
    int e = rawExp == 0 ? -149 : rawExp - 150;
    if (rawExp != 0) m |= 0x800000;
    // The integer, in base 10^9 limbs, least significant first.
    std::uint32_t limbs[16] = {m % 1000000000u, m / 1000000000u};
    int used = 2;
    auto multiply = [&](std::uint32_t by) {
        std::uint64_t carry = 0;
        for (int i = 0; i < used; ++i) {
            std::uint64_t t = std::uint64_t{limbs[i]} * by + carry;
            limbs[i] = static_cast<std::uint32_t>(t % 1000000000u);
            carry = t / 1000000000u;
        }
        if (carry) limbs[used++] = static_cast<std::uint32_t>(carry);
    };
    for (int i = 0; i < e; ++i)
        multiply(2);
    for (int i = 0; i < -e; ++i)
        multiply(5);
    int point = e < 0 ? e : 0; // the value is digits * 10^point
    std::string digits;
    for (int i = used - 1; i >= 0; --i) {
        std::string limb = std::to_string(limbs[i]);
        if (!digits.empty()) digits.append(9 - limb.size(), '0');
        if (!digits.empty() || limbs[i]) digits += limb;
    }
    // Round to nine digits: up past the half, or at the half when the ninth is odd.
    int exp10 = static_cast<int>(digits.size()) - 1 + point;
    if (digits.size() > 9) {
        bool up = digits[9] > '5' ||
                  (digits[9] == '5' && (digits.find_first_not_of('0', 10) != std::string::npos ||
                                        (digits[8] - '0') % 2 == 1));
        digits.resize(9);
        if (up) {
            int i = 8;
            for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i)
                digits[static_cast<size_t>(i)] = '0';
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exp10;
            } else {
                ++digits[static_cast<size_t>(i)];
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (exp10 < -4 || exp10 >= 9) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exp10 < 0 ? "e-" : "e+";
        int a = exp10 < 0 ? -exp10 : exp10;
        if (a < 10) out += '0';
        return out + std::to_string(a);
    }
    if (exp10 < 0) return out + "0." + std::string(static_cast<size_t>(-exp10 - 1), '0') + digits;
    size_t whole = static_cast<size_t>(exp10) + 1;
    if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
    return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

// What strtoll takes, whole: leading white space, a sign, decimal digits, no overflow.
bool parseInt(const std::string& s, long long& out) {
    size_t i = 0, n = s.size();
    while (i < n && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == n) return false;
    // Built negative, where the range is one wider.
    long long v = 0;
    const long long low = std::numeric_limits<long long>::min();
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        int d = s[i] - '0';
        if (v < (low + d) / 10) return false;
        v = v * 10 - d;
    }
    if (!negative && v == low) return false;
    out = negative ? v : -v;
    return true;
}

// Plain decimals only ("0.25", "-3", "1e-3"): no hex, inf or nan. Done by hand so
// that the web build carries no long-double scanner.
bool parseFloat(const std::string& s, float& out) {
    size_t i = 0, n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::uint64_t mantissa = 0;
    int exponent = 0, digits = 0, significant = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
            if (mantissa) ++significant;
        } else {
            ++exponent;
        }
    }
    if (i < n && s[i] == '.') {
        for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
            if (significant < 19) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[i] - '0');
                if (mantissa) ++significant;
                --exponent;
            }
        }
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
        int e = 0, expDigits = 0;
        for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits)
            if (e < 10000) e = e * 10 + (s[i] - '0');
        if (expDigits == 0) return false;
        exponent += expNegative ? -e : e;
    }
    if (i != n) return false;
    double value = static_cast<double>(mantissa);
    if (mantissa != 0) {
        // Exact powers of ten up to 1e22 keep the common cases correctly rounded.
        static const double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        int e = exponent;
        while (e > 22 && value < 1e300) {
            value *= 1e22;
            e -= 22;
        }
        while (e < -22 && value > 1e-300) {
            value /= 1e22;
            e += 22;
        }
        if (e > 22 || e < -22) return false;
        value = e >= 0 ? value * tens[e] : value / tens[-e];
    }
    float v = static_cast<float>(negative ? -value : value);
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

void ScriptLog::info(std::string_view text) {
    lines_.push_back({false, std::string(text)});
    out_->write("[info] ");
    out_->write(text);
    out_->write("\n");
}

void ScriptLog::error(std::string_view text) {
    lines_.push_back({true, std::string(text)});
    out_->write("[error] ");
    out_->write(text);
    out_->write("\n");
}

std::string shown(std::string_view text, size_t limit) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    size_t used = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (used >= limit) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
        // A character is one byte here, but the bytes of one UTF-8 character count
        // once, and a cut never falls inside one.
        if ((c & 0xc0) != 0x80 && (i + 1 >= text.size() || (text[i + 1] & 0xc0) != 0x80)) ++used;
    }
    return out;
}

namespace {

std::string quote(std::string_view text) {
    std::string q = "'";
    q += shown(text);
    q += '\'';
    return q;
}

// "'NAME' takes 1 argument, got 0"; what the game and the back ends add says
// "argument(s)".
std::string countProblem(const std::string& name, int lo, int hi, bool exact, size_t n) {
    const auto count = static_cast<long long>(n);
    if (count >= lo && (hi < 0 || count <= hi)) return "";
    std::string m = "'" + name + "' takes ";
    if (exact && hi == 0) return m + "no argument";
    m += std::to_string(lo);
    if (lo != hi) m += " to " + std::to_string(hi);
    if (exact)
        m += hi == 1 ? " argument" : " arguments";
    else
        m += " argument(s)";
    return m + ", got " + std::to_string(n);
}

bool phaseFromWord(const std::string& w, TouchPhase& p) {
    if (w == "began")
        p = TouchPhase::Began;
    else if (w == "moved")
        p = TouchPhase::Moved;
    else if (w == "stationary")
        p = TouchPhase::Stationary;
    else if (w == "ended")
        p = TouchPhase::Ended;
    else if (w == "cancelled" || w == "canceled")
        p = TouchPhase::Canceled;
    else
        return false;
    return true;
}

long long wholeNumber(const std::string& s) {
    long long v = 0;
    parseInt(s, v);
    return v;
}

float number(const std::string& s) {
    float v = 0;
    parseFloat(s, v);
    return v;
}

// A check that `word` is a whole number from lo to hi, else `what` and the word.
std::string wholeIn(const std::string& word, long long lo, long long hi, const std::string& what) {
    long long v = 0;
    if (!parseInt(word, v) || v < lo || v > hi) return what + ": " + quote(word);
    return "";
}

} // namespace

ScriptRunner::ScriptRunner(ScriptDriver& driver, ScriptLog& log, TextOut& out, TextOut& err)
    : driver_(driver), log_(log), out_(out), err_(err) {
    addBuiltins();
}

void ScriptRunner::builtin(const std::string& name, int minArgs, int maxArgs,
                           std::string (*test)(const ScriptRunner&, const Args&),
                           std::string (*action)(const Call&)) {
    commands_[name] = {minArgs, maxArgs, test ? Test(test) : Test(), Action(action), true};
}

void ScriptRunner::builtinPrint(const std::string& what, int minArgs, int maxArgs,
                                std::string (*fn)(ScriptRunner&, const Args&, std::string&)) {
    prints_[what] = {minArgs, maxArgs, {}, Printer(fn), true};
}

namespace {

template <class F>
std::function<std::string(const ScriptRunner&, const ScriptRunner::Args&)> addedCheck(F check) {
    if (!check) return {};
    return [check = std::move(check)](const ScriptRunner&, const ScriptRunner::Args& a) {
        return check(a);
    };
}

} // namespace

void ScriptRunner::addCommand(const std::string& name, int minArgs, int maxArgs, Command fn,
                              Check check) {
    commands_[name] = {minArgs, maxArgs, addedCheck(std::move(check)),
                       [fn = std::move(fn)](const Call& c) { return fn(c.args); }, false};
}

void ScriptRunner::addPrint(const std::string& what, int minArgs, int maxArgs, Print fn,
                            Check check) {
    prints_[what] = {minArgs, maxArgs, addedCheck(std::move(check)),
                     [fn = std::move(fn)](ScriptRunner&, const Args& a, std::string& line) {
                         return fn(a, line);
                     },
                     false};
}

void ScriptRunner::emit(const std::string& line) {
    lastPrinted_ = line;
    out_.write("= " + line + "\n");
}

void ScriptRunner::addBuiltins() {
    using A = const Args&;
    builtin(
        "screen", 2, 2,
        [](const ScriptRunner&, A a) {
            for (const std::string& w : a)
                if (auto e = wholeIn(w, 1, 16384, "screen size must be 1 to 16384 pixels");
                    !e.empty())
                    return e;
            return std::string();
        },
        [](const Call& c) -> std::string {
            ScriptRunner& r = c.runner;
            if (r.framesRun_ > 0) return "'screen' must come before the first frame";
            r.driver_.engine().setScreenSize(static_cast<int>(wholeNumber(c.args[0])),
                                             static_cast<int>(wholeNumber(c.args[1])));
            return "";
        });
    builtin(
        "platform", 1, 1,
        [](const ScriptRunner&, A a) -> std::string {
            if (a[0] != "android" && a[0] != "desktop" && a[0] != "web")
                return "unknown platform " + quote(a[0]) + " (android, desktop or web)";
            return "";
        },
        [](const Call& c) {
            ScriptRunner& r = c.runner;
            const std::string& p = c.args[0];
            r.driver_.engine().setPlatform(p == "android" ? RuntimePlatform::Android
                                           : p == "web"   ? RuntimePlatform::Web
                                                          : RuntimePlatform::Desktop);
            return std::string();
        });
    builtin(
        "dt", 1, 1,
        [](const ScriptRunner&, A a) -> std::string {
            float v = 0;
            if (!parseFloat(a[0], v) || v < 0 || v > 10)
                return "time step must be 0 to 10 seconds: " + quote(a[0]);
            return "";
        },
        [](const Call& c) {
            ScriptRunner& r = c.runner;
            r.dt_ = number(c.args[0]);
            return std::string();
        });
    builtin(
        "seed", 1, 1,
        [](const ScriptRunner&, A a) {
            return wholeIn(a[0], 0, 4294967295LL, "seed must be 0 to 4294967295");
        },
        [](const Call& c) {
            ScriptRunner& r = c.runner;
            r.driver_.engine().random().seed(static_cast<std::uint32_t>(wholeNumber(c.args[0])));
            return std::string();
        });
    builtin(
        "frames", 1, 1,
        [](const ScriptRunner&, A a) {
            return wholeIn(a[0], 0, 10000000, "frame count must be 0 to 10000000");
        },
        [](const Call& c) { return c.runner.runFrames(static_cast<int>(wholeNumber(c.args[0]))); });
    builtin(
        "touch", 3, 4,
        [](const ScriptRunner&, A a) -> std::string {
            TouchPhase p;
            if (!phaseFromWord(a[0], p))
                return "unknown touch phase " + quote(a[0]) +
                       " (began, moved, stationary, ended, cancelled)";
            float v = 0;
            for (size_t i = 1; i <= 2; ++i)
                if (!parseFloat(a[i], v)) return "touch position must be a number: " + quote(a[i]);
            if (a.size() == 4) return wholeIn(a[3], 0, 1000, "finger id must be 0 to 1000");
            return "";
        },
        [](const Call& c) {
            ScriptRunner& r = c.runner;
            Touch t;
            phaseFromWord(c.args[0], t.phase);
            t.x = number(c.args[1]) * r.driver_.pixelRatio();
            t.y = number(c.args[2]) * r.driver_.pixelRatio();
            if (c.args.size() == 4) t.fingerId = static_cast<int>(wholeNumber(c.args[3]));
            r.queued_.push_back(t);
            return std::string();
        });
    builtin("tap", 1, 1, nullptr, [](const Call& c) {
        ScriptRunner& r = c.runner;
        Engine& eng = r.driver_.engine();
        SceneObject* o = nullptr;
        std::string e = r.objectOnScreen(c.args[0], o, true);
        if (!e.empty()) return e;
        assert(eng.mainCamera() && "an object on screen is seen through a camera");
        Vec3 p = eng.mainCamera()->worldToScreenPoint(o->position);
        float ox = 0, oy = 0;
        r.driver_.screenOrigin(ox, oy);
        Touch t{0, ox + p.x, oy + static_cast<float>(eng.screenHeight()) - p.y, TouchPhase::Began};
        r.queued_.push_back(t);
        e = r.runFrames(1);
        if (!e.empty()) return e;
        t.phase = TouchPhase::Ended;
        r.queued_.push_back(t);
        return r.runFrames(1);
    });
    builtin(
        "key", 2, 2,
        [](const ScriptRunner&, A a) -> std::string {
            if (!keyNamed(a[0]))
                return "unknown key " + quote(a[0]) +
                       " (left, right, up, down, tab, shift+tab, enter, space, escape)";
            if (a[1] != "down" && a[1] != "up")
                return "key state must be down or up: " + quote(a[1]);
            return "";
        },
        [](const Call& c) {
            ScriptRunner& r = c.runner;
            r.driver_.key(*keyNamed(c.args[0]), c.args[1] == "down");
            return std::string();
        });
    builtin(
        "prefs", 2, 2,
        [](const ScriptRunner&, A a) {
            return wholeIn(a[1], -2147483648LL, 2147483647LL,
                           "stored value must be a 32-bit whole number");
        },
        [](const Call& c) -> std::string {
            ScriptRunner& r = c.runner;
            if (r.framesRun_ > 0) return "'prefs' must come before the first frame";
            r.driver_.engine().prefs().setInt(c.args[0], static_cast<int>(wholeNumber(c.args[1])));
            return "";
        });
    builtin("load", 1, 1, nullptr, [](const Call& c) -> std::string {
        ScriptRunner& r = c.runner;
        if (!r.driver_.engine().loadScene(c.args[0])) return "no scene named " + quote(c.args[0]);
        return "";
    });
    builtin(
        "expect", 0, -1,
        [](const ScriptRunner&, A a) -> std::string {
            if (a.empty()) return "'expect' needs the text to expect";
            if (a[0] == "log" && a.size() == 1) return "'expect log' needs the log text to expect";
            return "";
        },
        [](const Call& c) -> std::string {
            ScriptRunner& r = c.runner;
            // Both sides whole where they are lines of the game's usual length.
            constexpr size_t kLongest = 240;
            if (c.args[0] == "log") {
                const std::string want = textAfter(c.rest, "log");
                if (r.takeLog(want)) return "";
                c.exitCode = 1;
                return "expected the log line '" + shown(want, kLongest) +
                       "' after the last one matched, not found";
            }
            if (c.rest != r.lastPrinted_) {
                c.exitCode = 1;
                return "expected '" + shown(c.rest, kLongest) + "', got '" +
                       shown(r.lastPrinted_, kLongest) + "'";
            }
            return "";
        });
    builtin(
        "print", 0, -1, [](const ScriptRunner& r, A a) { return r.checkPrint(a); },
        [](const Call& c) {
            ScriptRunner& r = c.runner;
            const PrintEntry& p = r.prints_.find(c.args[0])->second;
            std::string line;
            std::string e = p.fn(r, Args(c.args.begin() + 1, c.args.end()), line);
            if (e.empty()) r.emit(line);
            return e;
        });

    builtinPrint("said", 0, 0, [](ScriptRunner& r, const Args&, std::string& line) {
        // What a screen reader would have read out since the last `print said`.
        const Accessibility& a = r.driver_.engine().accessibility();
        line = "said";
        for (const std::string& l : a.saidSince(r.saidShown_))
            line += (line.size() > 4 ? " | " : " ") + l;
        if (line.size() == 4) line += " nothing";
        r.saidShown_ = a.saidCount();
        return std::string();
    });
    builtinPrint("focus", 0, 0, [](ScriptRunner& r, const Args&, std::string& line) {
        std::string name = r.driver_.focused();
        line = "focus " + (name.empty() ? std::string("none") : name);
        return std::string();
    });
    builtinPrint("frame", 0, 0, [](ScriptRunner& r, const Args&, std::string& line) {
        line = "frame " + std::to_string(r.framesRun_);
        return std::string();
    });
    builtinPrint("prefs", 1, 1, [](ScriptRunner& r, const Args& a, std::string& line) {
        PrefsStore& prefs = r.driver_.engine().prefs();
        line = "prefs " + a[0] + " " +
               (prefs.hasKey(a[0]) ? std::to_string(prefs.getInt(a[0], 0)) : "none");
        return std::string();
    });
    builtinPrint(
        "object", 1, 1, [](ScriptRunner& r, const Args& a, std::string& line) -> std::string {
            auto all = r.driver_.engine().scene().findAll(a[0]);
            if (all.empty()) return "no object named " + quote(a[0]);
            SceneObject* o = all[0];
            if (all.size() > 1) r.objectOnScreen(a[0], o, false);
            const Rgba& c = o->renderer.material.color;
            line = "object " + o->name + " pos=" + formatFloat(o->position.x) + "," +
                   formatFloat(o->position.y) + "," + formatFloat(o->position.z) +
                   " color=" + formatFloat(c.r) + "," + formatFloat(c.g) + "," + formatFloat(c.b) +
                   "," + formatFloat(c.a) + " visible=" + (o->renderer.visible ? "1" : "0") +
                   " active=" + (o->active ? "1" : "0") +
                   " collider=" + (o->collider ? (o->collider->enabled ? "1" : "0") : "none");
            return "";
        });
    builtinPrint("screenpoint", 1, 1, [](ScriptRunner& r, const Args& a, std::string& line) {
        Engine& eng = r.driver_.engine();
        SceneObject* o = nullptr;
        std::string e = r.objectOnScreen(a[0], o, false);
        if (!e.empty()) return e;
        assert(eng.mainCamera() && "an object found on screen is seen through a camera");
        Vec3 p = eng.mainCamera()->worldToScreenPoint(o->position);
        float ratio = r.driver_.pixelRatio(), ox = 0, oy = 0;
        r.driver_.screenOrigin(ox, oy);
        line = "screenpoint " + o->name + " " + formatFloat((ox + p.x) / ratio) + " " +
               formatFloat((oy + static_cast<float>(eng.screenHeight()) - p.y) / ratio);
        return std::string();
    });
    builtinPrint("screenbox", 1, 1, [](ScriptRunner& r, const Args& a, std::string& line) {
        Engine& eng = r.driver_.engine();
        SceneObject* o = nullptr;
        std::string e = r.objectOnScreen(a[0], o, false);
        if (!e.empty()) return e;
        Camera* cam = eng.mainCamera();
        assert(cam && "an object found on screen is seen through a camera");
        Vec3 p = cam->worldToScreenPoint(o->position);
        float ratio = r.driver_.pixelRatio(), upp = cam->unitsPerPixel(), ox = 0, oy = 0;
        r.driver_.screenOrigin(ox, oy);
        float bw = upp > 0 ? o->renderer.width / upp : 0,
              bh = upp > 0 ? o->renderer.height / upp : 0;
        line =
            "screenbox " + o->name + " " + formatFloat((ox + p.x - bw * 0.5f) / ratio) + " " +
            formatFloat((oy + static_cast<float>(eng.screenHeight()) - p.y - bh * 0.5f) / ratio) +
            " " + formatFloat(bw / ratio) + " " + formatFloat(bh / ratio);
        return std::string();
    });
}

std::string ScriptRunner::checkPrint(const Args& a) const {
    if (a.empty()) return "'print' needs what to print";
    auto it = prints_.find(a[0]);
    if (it == prints_.end()) return "unknown thing to print " + quote(a[0]);
    const PrintEntry& p = it->second;
    Args rest(a.begin() + 1, a.end());
    std::string e =
        countProblem("print " + a[0], p.minArgs, p.maxArgs, p.exactWording, rest.size());
    if (e.empty() && p.check) e = p.check(*this, rest);
    return e;
}

// Checks a line's shape before anything runs; returns what is wrong or "".
std::string ScriptRunner::check(const Line& line) const {
    const std::string& name = line.name;
    auto it = commands_.find(name);
    if (it == commands_.end()) return "unknown command " + quote(name);
    const Entry& c = it->second;
    const Args& args = line.args;
    std::string e = countProblem(name, c.minArgs, c.maxArgs, c.exactWording, args.size());
    if (e.empty() && c.check) e = c.check(*this, args);
    return e;
}

std::string ScriptRunner::runFrames(int n) {
    Engine& eng = driver_.engine();
    for (int i = 0; i < n && !quit_; ++i) {
        if (frameLimit_ >= 0 && framesRun_ >= frameLimit_)
            return "the run's limit of " + std::to_string(frameLimit_) + " frames is reached";
        std::vector<Touch> touches;
        touches.swap(queued_);
        driver_.runFrame(dt_, touches);
        ++framesRun_;
        if (eng.quitRequested()) {
            quit_ = true;
            emit("quit");
        }
    }
    return "";
}

std::string ScriptRunner::textAfter(const std::string& rest, const std::string& word) {
    std::string text = rest.substr(rest.find(word) + word.size());
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start);
}

bool ScriptRunner::takeLog(const std::string& want) {
    const auto& lines = log_.lines();
    for (size_t i = logCursor_; i < lines.size(); ++i)
        if (lines[i].text == want) {
            logCursor_ = i + 1;
            return true;
        }
    return false;
}

void addWaitCommand(ScriptRunner& runner, ScriptDriver& driver) {
    ScriptRunner* r = &runner;
    ScriptDriver* d = &driver;
    runner.addCommand("wait", 3, 1000, [r, d](const ScriptRunner::Args& a) -> std::string {
        float seconds = 0;
        if (!parseFloat(a[0], seconds) || !(seconds > 0) || seconds > 600)
            return "wait must be more than 0 and at most 600 seconds: '" + a[0] + "'";
        if (a[1] != "log") return "'wait' takes SECONDS log TEXT";
        std::string want = a[2];
        for (size_t i = 3; i < a.size(); ++i)
            want += " " + a[i];
        // Frames at the current step, each taking at least its step of real time, so
        // that the game's own timers run as they would for a player.
        const double begin = d->realSeconds();
        double gameTime = 0;
        while (!r->takeLog(want)) {
            if (d->realSeconds() - begin > static_cast<double>(seconds) || r->quit())
                return "no log line '" + want + "' within " + a[0] + " s";
            std::string e = r->runFrames(1);
            if (!e.empty()) return e;
            gameTime += static_cast<double>(r->timeStep());
            const double ahead = gameTime - (d->realSeconds() - begin);
            if (ahead > 0) d->pause(ahead);
        }
        return "";
    });
}

std::string ScriptRunner::objectOnScreen(const std::string& name, SceneObject*& out,
                                         bool mustBeOnScreen) {
    Engine& eng = driver_.engine();
    auto all = eng.scene().findAll(name);
    if (all.empty()) return "no object named " + quote(name);
    Camera* cam = eng.mainCamera();
    if (!cam) return "no camera to see " + quote(name) + " through";
    float w = static_cast<float>(eng.screenWidth()), h = static_cast<float>(eng.screenHeight());
    for (SceneObject* o : all) {
        Vec3 p = cam->worldToScreenPoint(o->position);
        if (o->active && p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h) {
            out = o;
            return "";
        }
    }
    // Looking may name an object anywhere; a tap only one that can be touched.
    if (all.size() == 1 && !mustBeOnScreen) {
        out = all[0];
        return "";
    }
    return "no object named " + quote(name) + " on screen";
}

void ScriptRunner::fail(int lineNumber, const std::string& problem) {
    out_.flush();
    // What the game and the back ends say is bounded and escaped here too.
    err_.write("script:" + std::to_string(lineNumber) + ": " + shown(problem, 600) + "\n");
}

int ScriptRunner::run(const std::string& text) {
    std::vector<Line> lines;
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        ++number;
        if (nl - at > kMaxLineBytes) {
            fail(number, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
            return 2;
        }
        std::string raw = text.substr(at, nl - at);
        at = nl + 1;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // Words are split at any of these; a line of nothing but these is blank.
        const char* space = " \t\n\v\f\r";
        size_t first = raw.find_first_not_of(space);
        if (first == std::string::npos || raw[first] == '#') continue;
        Line l{number, {}, {}, {}};
        for (size_t w = first; w != std::string::npos;) {
            size_t end = raw.find_first_of(space, w);
            std::string word = raw.substr(w, end == std::string::npos ? end : end - w);
            if (w == first)
                l.name = std::move(word);
            else
                l.args.push_back(std::move(word));
            w = end == std::string::npos ? end : raw.find_first_not_of(space, end);
        }
        size_t afterCmd = raw.find_first_of(" \t", first);
        if (afterCmd != std::string::npos) {
            size_t s = raw.find_first_not_of(" \t", afterCmd);
            size_t e = raw.find_last_not_of(" \t");
            if (s != std::string::npos) l.rest = raw.substr(s, e - s + 1);
        }
        std::string bad = check(l);
        if (!bad.empty()) {
            fail(number, bad);
            return 2;
        }
        lines.push_back(std::move(l));
    }
    for (const Line& l : lines) {
        int code = 2;
        std::string e = commands_.find(l.name)->second.action({*this, l.args, l.rest, code});
        if (!e.empty()) {
            fail(l.number, e);
            return code;
        }
        if (quit_) break;
    }
    out_.flush();
    return 0;
}

} // namespace qf
