#include "ScriptRunner.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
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

ScriptRunner::ScriptRunner(ScriptDriver& driver, ScriptLog& log, TextOut& out, TextOut& err)
    : driver_(driver), log_(log), out_(out), err_(err) {}

void ScriptRunner::addCommand(const std::string& name, int minArgs, int maxArgs, Command fn) {
    commands_[name] = {minArgs, maxArgs, std::move(fn)};
}

void ScriptRunner::addPrint(const std::string& what, int minArgs, int maxArgs, Print fn) {
    prints_[what] = {minArgs, maxArgs, std::move(fn)};
}

void ScriptRunner::emit(const std::string& line) {
    lastPrinted_ = line;
    out_.write("= " + line + "\n");
}

static bool phaseFromWord(const std::string& w, TouchPhase& p) {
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

// Checks a line's shape before anything runs; returns what is wrong or "".
std::string ScriptRunner::check(const Line& line) const {
    const Args& w = line.words;
    const std::string& cmd = w[0];
    size_t n = w.size() - 1;
    auto count = [&](size_t lo, size_t hi) -> std::string {
        if (n < lo || n > hi) {
            std::string m = "'" + cmd + "' takes " + std::to_string(lo);
            if (lo != hi) m += " to " + std::to_string(hi);
            m += std::string(" argument") + (hi == 1 ? "" : "s") + ", got " + std::to_string(n);
            return m;
        }
        return "";
    };
    long long iv;
    float fv;
    std::string e;
    if (cmd == "screen") {
        if (!(e = count(2, 2)).empty()) return e;
        for (int i = 1; i <= 2; ++i)
            if (!parseInt(w[i], iv) || iv < 1 || iv > 16384)
                return "screen size must be 1 to 16384 pixels: '" + w[i] + "'";
        return "";
    }
    if (cmd == "platform") {
        if (!(e = count(1, 1)).empty()) return e;
        if (w[1] != "android" && w[1] != "desktop" && w[1] != "web")
            return "unknown platform '" + w[1] + "' (android, desktop or web)";
        return "";
    }
    if (cmd == "dt") {
        if (!(e = count(1, 1)).empty()) return e;
        if (!parseFloat(w[1], fv) || fv < 0 || fv > 10)
            return "time step must be 0 to 10 seconds: '" + w[1] + "'";
        return "";
    }
    if (cmd == "seed") {
        if (!(e = count(1, 1)).empty()) return e;
        if (!parseInt(w[1], iv) || iv < 0 || iv > 4294967295LL)
            return "seed must be 0 to 4294967295: '" + w[1] + "'";
        return "";
    }
    if (cmd == "frames") {
        if (!(e = count(1, 1)).empty()) return e;
        if (!parseInt(w[1], iv) || iv < 0 || iv > 10000000)
            return "frame count must be 0 to 10000000: '" + w[1] + "'";
        return "";
    }
    if (cmd == "touch") {
        if (!(e = count(3, 4)).empty()) return e;
        TouchPhase p;
        if (!phaseFromWord(w[1], p))
            return "unknown touch phase '" + w[1] +
                   "' (began, moved, stationary, ended, cancelled)";
        for (int i = 2; i <= 3; ++i)
            if (!parseFloat(w[i], fv)) return "touch position must be a number: '" + w[i] + "'";
        if (n == 4 && (!parseInt(w[4], iv) || iv < 0 || iv > 1000))
            return "finger id must be 0 to 1000: '" + w[4] + "'";
        return "";
    }
    if (cmd == "tap") return count(1, 1);
    if (cmd == "prefs") {
        if (!(e = count(2, 2)).empty()) return e;
        if (!parseInt(w[2], iv) || iv < -2147483648LL || iv > 2147483647LL)
            return "stored value must be a 32-bit whole number: '" + w[2] + "'";
        return "";
    }
    if (cmd == "load") return count(1, 1);
    if (cmd == "key") {
        if (!(e = count(2, 2)).empty()) return e;
        if (!keyNamed(w[1]))
            return "unknown key '" + w[1] +
                   "' (left, right, up, down, tab, shift+tab, enter, space, escape)";
        if (w[2] != "down" && w[2] != "up") return "key state must be down or up: '" + w[2] + "'";
        return "";
    }
    if (cmd == "expect") {
        if (n == 0) return "'expect' needs the text to expect";
        if (w[1] == "log" && n == 1) return "'expect log' needs the log text to expect";
        return "";
    }
    if (cmd == "print") {
        if (n == 0) return "'print' needs what to print";
        const std::string& what = w[1];
        size_t m = n - 1;
        if (what == "frame") return m == 0 ? "" : "'print frame' takes no argument";
        if (what == "focus") return m == 0 ? "" : "'print focus' takes no argument";
        if (what == "said") return m == 0 ? "" : "'print said' takes no argument";
        if (what == "object" || what == "screenpoint" || what == "screenbox" || what == "prefs")
            return m == 1 ? "" : "'print " + what + "' takes 1 argument, got " + std::to_string(m);
        auto it = prints_.find(what);
        if (it == prints_.end()) return "unknown thing to print '" + what + "'";
        if (static_cast<int>(m) < it->second.minArgs || static_cast<int>(m) > it->second.maxArgs)
            return "'print " + what + "' takes " + std::to_string(it->second.minArgs) +
                   (it->second.minArgs == it->second.maxArgs
                        ? ""
                        : " to " + std::to_string(it->second.maxArgs)) +
                   " argument(s), got " + std::to_string(m);
        return "";
    }
    auto it = commands_.find(cmd);
    if (it == commands_.end()) return "unknown command '" + cmd + "'";
    if (static_cast<int>(n) < it->second.minArgs || static_cast<int>(n) > it->second.maxArgs)
        return "'" + cmd + "' takes " + std::to_string(it->second.minArgs) +
               (it->second.minArgs == it->second.maxArgs
                    ? ""
                    : " to " + std::to_string(it->second.maxArgs)) +
               " argument(s), got " + std::to_string(n);
    return "";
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
    if (all.empty()) return "no object named '" + name + "'";
    Camera* cam = eng.mainCamera();
    if (!cam) return "no camera to see '" + name + "' through";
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
    return "no object named '" + name + "' on screen";
}

std::string ScriptRunner::printBuiltin(const Args& w, std::string& line) {
    Engine& eng = driver_.engine();
    const std::string& what = w[1];
    if (what == "said") {
        // What a screen reader would have read out since the last `print said`.
        const Accessibility& a = eng.accessibility();
        line = "said";
        for (const std::string& l : a.saidSince(saidShown_))
            line += (line.size() > 4 ? " | " : " ") + l;
        if (line.size() == 4) line += " nothing";
        saidShown_ = a.saidCount();
        return "";
    }
    if (what == "focus") {
        std::string name = driver_.focused();
        line = "focus " + (name.empty() ? std::string("none") : name);
        return "";
    }
    if (what == "frame") {
        line = "frame " + std::to_string(framesRun_);
        return "";
    }
    if (what == "prefs") {
        const std::string& key = w[2];
        line = "prefs " + key + " " +
               (eng.prefs().hasKey(key) ? std::to_string(eng.prefs().getInt(key, 0)) : "none");
        return "";
    }
    if (what == "object") {
        auto all = eng.scene().findAll(w[2]);
        if (all.empty()) return "no object named '" + w[2] + "'";
        SceneObject* o = all[0];
        if (all.size() > 1) objectOnScreen(w[2], o, false);
        const Rgba& c = o->renderer.material.color;
        line = "object " + o->name + " pos=" + formatFloat(o->position.x) + "," +
               formatFloat(o->position.y) + "," + formatFloat(o->position.z) +
               " color=" + formatFloat(c.r) + "," + formatFloat(c.g) + "," + formatFloat(c.b) +
               "," + formatFloat(c.a) + " visible=" + (o->renderer.visible ? "1" : "0") +
               " active=" + (o->active ? "1" : "0") +
               " collider=" + (o->collider ? (o->collider->enabled ? "1" : "0") : "none");
        return "";
    }
    if (what == "screenpoint") {
        SceneObject* o = nullptr;
        std::string e = objectOnScreen(w[2], o, false);
        if (!e.empty()) return e;
        Vec3 p = eng.mainCamera()->worldToScreenPoint(o->position);
        float ratio = driver_.pixelRatio();
        line = "screenpoint " + o->name + " " + formatFloat(p.x / ratio) + " " +
               formatFloat((static_cast<float>(eng.screenHeight()) - p.y) / ratio);
        return "";
    }
    if (what == "screenbox") {
        SceneObject* o = nullptr;
        std::string e = objectOnScreen(w[2], o, false);
        if (!e.empty()) return e;
        Camera* cam = eng.mainCamera();
        Vec3 p = cam->worldToScreenPoint(o->position);
        float ratio = driver_.pixelRatio(), upp = cam->unitsPerPixel();
        float bw = upp > 0 ? o->renderer.width / upp : 0,
              bh = upp > 0 ? o->renderer.height / upp : 0;
        line = "screenbox " + o->name + " " + formatFloat((p.x - bw * 0.5f) / ratio) + " " +
               formatFloat((static_cast<float>(eng.screenHeight()) - p.y - bh * 0.5f) / ratio) +
               " " + formatFloat(bw / ratio) + " " + formatFloat(bh / ratio);
        return "";
    }
    auto it = prints_.find(what);
    Args rest(w.begin() + 2, w.end());
    return it->second.fn(rest, line);
}

std::string ScriptRunner::execute(const Line& line, int& exitCode) {
    const Args& w = line.words;
    const std::string& cmd = w[0];
    Engine& eng = driver_.engine();
    long long iv = 0;
    float fv = 0;
    if (cmd == "screen") {
        if (framesRun_ > 0) return "'screen' must come before the first frame";
        long long ww = 0, hh = 0;
        parseInt(w[1], ww);
        parseInt(w[2], hh);
        eng.setScreenSize(static_cast<int>(ww), static_cast<int>(hh));
    } else if (cmd == "platform") {
        eng.setPlatform(w[1] == "android" ? RuntimePlatform::Android
                        : w[1] == "web"   ? RuntimePlatform::Web
                                          : RuntimePlatform::Desktop);
    } else if (cmd == "dt") {
        parseFloat(w[1], dt_);
    } else if (cmd == "seed") {
        parseInt(w[1], iv);
        eng.random().seed(static_cast<std::uint32_t>(iv));
    } else if (cmd == "frames") {
        parseInt(w[1], iv);
        return runFrames(static_cast<int>(iv));
    } else if (cmd == "touch") {
        Touch t;
        phaseFromWord(w[1], t.phase);
        parseFloat(w[2], t.x);
        parseFloat(w[3], fv);
        t.x *= driver_.pixelRatio();
        t.y = fv * driver_.pixelRatio();
        if (w.size() > 4) {
            parseInt(w[4], iv);
            t.fingerId = static_cast<int>(iv);
        }
        queued_.push_back(t);
    } else if (cmd == "tap") {
        SceneObject* o = nullptr;
        std::string e = objectOnScreen(w[1], o, true);
        if (!e.empty()) return e;
        Vec3 p = eng.mainCamera()->worldToScreenPoint(o->position);
        Touch t{0, p.x, static_cast<float>(eng.screenHeight()) - p.y, TouchPhase::Began};
        queued_.push_back(t);
        e = runFrames(1);
        if (!e.empty()) return e;
        t.phase = TouchPhase::Ended;
        queued_.push_back(t);
        return runFrames(1);
    } else if (cmd == "key") {
        driver_.key(*keyNamed(w[1]), w[2] == "down");
    } else if (cmd == "prefs") {
        if (framesRun_ > 0) return "'prefs' must come before the first frame";
        parseInt(w[2], iv);
        eng.prefs().setInt(w[1], static_cast<int>(iv));
    } else if (cmd == "load") {
        if (!eng.loadScene(w[1])) return "no scene named '" + w[1] + "'";
    } else if (cmd == "print") {
        std::string out;
        std::string e = printBuiltin(w, out);
        if (!e.empty()) return e;
        emit(out);
    } else if (cmd == "expect") {
        if (w[1] == "log") {
            const std::string want = textAfter(line.rest, "log");
            if (takeLog(want)) return "";
            exitCode = 1;
            return "expected the log line '" + want + "' after the last one matched, not found";
        }
        if (line.rest != lastPrinted_) {
            exitCode = 1;
            return "expected '" + line.rest + "', got '" + lastPrinted_ + "'";
        }
    } else {
        Args rest(w.begin() + 1, w.end());
        return commands_[cmd].fn(rest);
    }
    return "";
}

int ScriptRunner::run(const std::string& text) {
    std::vector<Line> lines;
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        std::string raw = text.substr(at, nl - at);
        at = nl + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // Words are split at any of these; a line of nothing but these is blank.
        const char* space = " \t\n\v\f\r";
        size_t first = raw.find_first_not_of(space);
        if (first == std::string::npos || raw[first] == '#') continue;
        Line l{number, {}, {}};
        for (size_t w = raw.find_first_not_of(space); w != std::string::npos;) {
            size_t end = raw.find_first_of(space, w);
            l.words.push_back(raw.substr(w, end == std::string::npos ? end : end - w));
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
            err_.write("script:" + std::to_string(number) + ": " + bad + "\n");
            return 2;
        }
        lines.push_back(std::move(l));
    }
    for (const Line& l : lines) {
        int code = 2;
        std::string e = execute(l, code);
        if (!e.empty()) {
            out_.flush();
            err_.write("script:" + std::to_string(l.number) + ": " + e + "\n");
            return code;
        }
        if (quit_) break;
    }
    out_.flush();
    return 0;
}

int ScriptRunner::runFile(const std::string& path) {
    std::string text;
    if (path == "-") {
        std::ostringstream ss;
        ss << std::cin.rdbuf();
        text = ss.str();
    } else {
        std::ifstream f(path, std::ios::binary);
        if (!f) {
            err_.write("script: cannot read '" + path + "'\n");
            return 2;
        }
        std::ostringstream ss;
        ss << f.rdbuf();
        text = ss.str();
    }
    return run(text);
}

} // namespace qf
