// The engine's contracts that the game leans on.
#include "Scenes/GameScene.h"
#include "host/Basic.h"
#include "host/Engine.h"
#include "host/ScriptRunner.h"
#include "host/headless/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::Engine;
using qf::SceneObject;

// One list shared by every Recorder, so calls on different objects can be compared as a single
// order. It outlives each test, which is why the fixture empties it in SetUp.
std::vector<std::string> journal;

struct Recorder : qf::Component {
    std::string tag;
    int scenePrepared = -1; // a scene value, set between construction and awake
    void awake() override {
        journal.push_back(tag + ".awake(" + std::to_string(scenePrepared) + ")");
    }
    void start() override { journal.push_back(tag + ".start"); }
    void update() override { journal.push_back(tag + ".update"); }
    bool hasUpdate() const override { return true; }
    // The answer tells the sender whether this component handled the message; sendNamedMessage
    // adds these up, so two Recorders give 2 for "Ping" and 0 for "Nobody".
    bool onMessage(std::string_view name, const qf::MessageArg& arg) override {
        if (name != "Ping") return false;
        // A string argument is journalled as its text and a Vec3 as "vec"; any other content,
        // including a send without an argument, comes out as "none".
        std::string what = std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg)
                           : std::holds_alternative<qf::Vec3>(arg)  ? "vec"
                                                                    : "none";
        journal.push_back(tag + ".ping(" + what + ")");
        return true;
    }
};

struct EngineTest : ::testing::Test {
    Engine engine{qf::Services{}};
    void SetUp() override { journal.clear(); }
    // The builder runs inside loadScene, so pointers that a test's lambda fills in are ready when
    // load returns. A failed ASSERT here leaves this helper, not the test that called it.
    void load(std::function<void(qf::Scene&)> build) {
        engine.registerScene("Test", std::move(build));
        ASSERT_TRUE(engine.loadScene("Test"));
    }
};

TEST_F(EngineTest, AllWakeBeforeAnyStartAndStartBeforeFirstUpdate) {
    load([](qf::Scene& s) {
        // Two objects, so that the journal tells "all awake, then all start" apart from "awake and
        // start object by object".
        for (const char* tag : {"a", "b"}) {
            auto& r = s.create(tag).addComponent<Recorder>();
            r.tag = tag;
            // Set after addComponent has returned: if awake ran inside addComponent, the journal
            // would read "a.awake(-1)".
            r.scenePrepared = 7;
        }
    });
    // Loading alone wakes the components; start waits for the first step.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.awake(7)", "b.awake(7)"}));
    engine.step(0.1f);
    engine.step(0.1f);
    // The first step gives both starts and then both updates, the second adds nothing but updates:
    // start runs once per component.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.awake(7)", "b.awake(7)", "a.start", "b.start",
                                                 "a.update", "b.update", "a.update", "b.update"}));
}

TEST_F(EngineTest, NamedMessagesAreSynchronousAndNeedNoHandler) {
    SceneObject* target = nullptr;
    load([&](qf::Scene& s) {
        target = &s.create("t");
        target->addComponent<Recorder>().tag = "one";
        target->addComponent<qf::Camera>(); // no handler: ignored
        target->addComponent<Recorder>().tag = "two";
    });
    // Loading has already journalled both awakes; without this the exact comparison below would
    // see them too.
    journal.clear();
    // The result counts the components that handled the message, not those on the object: three
    // are there, two answer.
    EXPECT_EQ(qf::sendNamedMessage(*target, "Ping", std::string("hi")), 2);
    // A marker for the moment the call has returned. Had the message been queued instead of
    // delivered at once, the pings would not stand before it.
    journal.push_back("after");
    EXPECT_EQ(journal, (std::vector<std::string>{"one.ping(hi)", "two.ping(hi)", "after"}));
    EXPECT_EQ(qf::sendNamedMessage(*target, "Ping", qf::Vec3{1, 2, 3}), 2);
    EXPECT_EQ(qf::sendNamedMessage(*target, "Ping"), 2);
    EXPECT_EQ(journal.back(), "two.ping(none)");
    EXPECT_EQ(qf::sendNamedMessage(*target, "Nobody"), 0);
}

// Writes the frame number at each point where its routine goes on, so the test can read off how
// long each wait took. The list belongs to the test and must be set before start runs.
struct Waiter : qf::Component {
    std::vector<std::string>* out = nullptr;
    qf::DelayedRoutine wait() {
        out->push_back("begin@" + std::to_string(engine().frameCount()));
        co_await qf::WaitForSeconds{0.25f};
        out->push_back("seconds@" + std::to_string(engine().frameCount()));
        co_await qf::NextFrame{};
        out->push_back("frame@" + std::to_string(engine().frameCount()));
    }
    void start() override { startRoutine(wait()); }
};

TEST_F(EngineTest, RoutinesWaitSecondsAndOneFrame) {
    std::vector<std::string> seen;
    load([&](qf::Scene& s) { s.create("w").addComponent<Waiter>().out = &seen; });
    // One second in all, well past the routine's end, so a routine resumed once too often would
    // add a line to the list.
    for (int i = 0; i < 10; ++i)
        engine.step(0.1f);
    // Started in frame 1 (t = 0.1), runs at once up to its wait; due at t >= 0.35,
    // which is frame 4 (t = 0.4); one frame later it ends.
    EXPECT_EQ(seen, (std::vector<std::string>{"begin@1", "seconds@4", "frame@5"}));
    // A routine that has run to its end is no longer counted.
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(EngineTest, RoutinesGoWithTheirSceneAndUnloadHooksRun) {
    std::vector<std::string> seen;
    load([&](qf::Scene& s) { s.create("w").addComponent<Waiter>().out = &seen; });
    // One step starts the routine and leaves it in its 0.25 s wait, so a live routine is there
    // when the scene changes.
    engine.step(0.1f);
    EXPECT_EQ(engine.routineCount(), 1u);
    // (The hook runs again when the fixture's engine goes, after this body: its count
    // lives as long as the hook.)
    auto hooks = std::make_shared<int>(0);
    engine.addSceneUnloadHook([hooks] { ++*hooks; });
    engine.registerScene("Other", [](qf::Scene& s) { s.create("x"); });
    ASSERT_TRUE(engine.loadScene("Other"));
    EXPECT_EQ(*hooks, 1);
    EXPECT_EQ(engine.routineCount(), 0u);
    EXPECT_EQ(engine.scene().find("w"), nullptr);
    EXPECT_NE(engine.scene().find("x"), nullptr);
    // Another full second: had the routine outlived its scene, its wait would have ended here and
    // "seconds@" would be in the list.
    for (int i = 0; i < 10; ++i)
        engine.step(0.1f);
    EXPECT_EQ(seen, (std::vector<std::string>{"begin@1"}));
    // An unregistered scene name is answered with false.
    EXPECT_FALSE(engine.loadScene("Missing"));
}

TEST_F(EngineTest, RayCastsHitTheNearestEnabledColliderOnTheMask) {
    SceneObject *nearOther = nullptr, *nearOff = nullptr, *mid = nullptr, *far = nullptr,
                *hidden = nullptr;
    load([&](qf::Scene& s) {
        auto box = [&](const char* name, float z, int layer, bool enabled) {
            SceneObject& o = s.create(name);
            o.position = {0, 0, z};
            // The last size is the depth along z: a box centred at z = 5 reaches from 4.9 to 5.1,
            // which is why the ray from the origin meets it at 4.9.
            o.collider = qf::Collider{enabled, layer, 1, 1, 0.2f};
            return &o;
        };
        nearOther = box("nearOther", 1, 3, true); // on a layer outside the mask
        nearOff = box("nearOff", 2, 8, false);    // disabled
        hidden = box("hidden", 2.5f, 8, true);    // inactive object
        hidden->active = false;
        mid = box("mid", 5, 8, true);
        far = box("far", 5000, 8, true);
    });
    qf::RaycastHit hit;
    qf::Ray ray{{0, 0, 0}, {0, 0, 1}};
    // The mask has one bit per layer, so 1u << 8 admits layer 8 alone. Three boxes are nearer than
    // mid, and each is passed over for a reason of its own: its layer, its disabled collider or
    // its inactive object.
    ASSERT_TRUE(engine.raycast(ray, 1u << 8, hit));
    EXPECT_EQ(hit.object, mid);
    EXPECT_FLOAT_EQ(hit.point.z, 4.9f);
    ASSERT_TRUE(engine.raycast(ray, 1u << 3, hit));
    EXPECT_EQ(hit.object, nearOther);
    // With mid's collider off, the next enabled box on layer 8 is the one at z = 5000.
    mid->collider->enabled = false;
    ASSERT_TRUE(engine.raycast(ray, 1u << 8, hit));
    EXPECT_EQ(hit.object, far); // any distance along the ray
    // All layers are admitted, but the ray runs along x = 3 while the boxes, 1 wide around x = 0,
    // reach no further than 0.5.
    EXPECT_FALSE(engine.raycast({{3, 0, 0}, {0, 0, 1}}, ~0u, hit));
    // The record still held far from the cast before, so this also shows that a miss clears what
    // an earlier hit left.
    EXPECT_EQ(hit.object, nullptr); // a miss leaves the record all zero
    EXPECT_EQ(hit.point.z, 0.0f);
    (void)nearOff;
}

TEST(FloatCompare, BoundIsTheFloatBelowOneTenBillionth) {
    // The squared difference of a single channel, right at and next to the bound.
    const float bound = 9.9999994e-11f;
    float justBelow = std::nextafter(bound, 0.0f);
    auto colourAt = [](float squared) { return qf::Rgba{std::sqrt(squared), 0, 0, 0}; };
    // Find channel differences whose float square lands on each side of the bound.
    float d = std::sqrt(justBelow);
    // The square root is rounded, so its square may land on the bound or above it; step down one
    // float at a time until the square is truly below.
    while (d * d >= bound)
        d = std::nextafter(d, 0.0f);
    float e = std::sqrt(bound);
    // The same from the other side: step up until the square is at the bound or above it.
    while (e * e < bound)
        e = std::nextafter(e, 1.0f);
    // The comparison is strict: a squared difference below the bound counts as equal, one that
    // reaches the bound does not.
    EXPECT_TRUE(qf::colorsEqual({d, 0, 0, 0}, {0, 0, 0, 0}));
    EXPECT_FALSE(qf::colorsEqual({e, 0, 0, 0}, {0, 0, 0, 0}));
    EXPECT_TRUE(qf::positionsEqual({0, 0, d}, {0, 0, 0}));
    EXPECT_FALSE(qf::positionsEqual({0, 0, e}, {0, 0, 0}));
    // The sum is taken in floats in order: four channels just under the bound each add up past it.
    float q = std::sqrt(bound / 4.0f) * 1.01f;
    // q is 1% above the root of a quarter of the bound, so each square is about 0.255 of it. One
    // channel alone would pass as equal; the four together make about 1.02 of the bound.
    EXPECT_FALSE(qf::colorsEqual({q, q, q, q}, {0, 0, 0, 0}));
    (void)colourAt;
}

TEST(SeededRandomTest, StaysInTheClosedRangeAndReplays) {
    // Two generators with the same seed, drawn from in lockstep: each pass takes one number from
    // each, or the later comparisons would be out of step.
    qf::SeededRandom a(42), b(42);
    for (int i = 0; i < 10000; ++i) {
        float x = a.range(-2.0f, 2.0f);
        ASSERT_GE(x, -2.0f);
        ASSERT_LE(x, 2.0f);
        // Exact equality on purpose: a replay must give the same float, not a near one.
        ASSERT_EQ(x, b.range(-2.0f, 2.0f));
    }
    // A range of no width is allowed and gives its one value.
    EXPECT_EQ(a.range(3.0f, 3.0f), 3.0f);
}

struct Posted : qf::Component {
    int calls = 0;
};

TEST_F(EngineTest, WorkFromOtherThreadsRunsOnTheMainThreadWhileItsOwnerLives) {
    Posted* p = nullptr;
    load([&](qf::Scene& s) { p = &s.create("p").addComponent<Posted>(); });
    const auto mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    int runs = 0;
    // Work for `p`, posted from another thread.
    auto postFromAnotherThread = [&](int n) {
        // The thread is joined at once, so the work is already in the queue when the helper
        // returns, and the counters are not touched by two threads together.
        std::thread([&, n] {
            engine.mainThread().post(
                [&, p, n] {
                    // The work holds a bare pointer to its owner. It may be followed because p is
                    // also given to post as the owner, and work whose owner has gone is dropped.
                    p->calls += n;
                    ++runs;
                    ranOn = std::this_thread::get_id();
                },
                p);
        }).join();
    };
    postFromAnotherThread(2);
    EXPECT_EQ(p->calls, 0); // not yet: it waits for the next frame
    engine.step(0.016f);
    EXPECT_EQ(p->calls, 2);
    EXPECT_EQ(ranOn, mainId);
    postFromAnotherThread(5);
    engine.registerScene("Empty2", [](qf::Scene&) {});
    // From here p points to a destroyed component and must not be read; the test looks at runs
    // instead, which stays at 1 from the first post.
    engine.loadScene("Empty2"); // the owner is gone before the work runs
    engine.step(0.016f);        // and nothing touches it
    EXPECT_EQ(runs, 1);
}

// ---- the scripted runner's errors ----

struct RunnerTest : ::testing::Test {
    // The order of these members matters: the log is built on out, the engine takes the log, the
    // driver the engine, and the runner all of them. Each is built after what it refers to and
    // destroyed before it.
    std::ostringstream out, err;
    qf::ScriptLog log{out};
    Engine engine{qf::Services{&log}};
    qf::HeadlessDriver driver{engine};
    qf::ScriptRunner runner{driver, log, out, err};
};

// The cases share one engine whose frame count must stay 0. "frames 1" before "fly away" would
// make it 1, so the whole script has to be checked before its first command runs.
TEST_F(RunnerTest, BadLinesAreNamedAndNothingAfterThemRuns) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"frames 1\nfly away\n", "script:2: unknown command 'fly'"},
        {"frames\n", "script:1: 'frames' takes 1 argument, got 0"},
        {"frames -3\n", "script:1: frame count must be 0 to 10000000: '-3'"},
        {"frames 2x\n", "script:1: frame count must be 0 to 10000000: '2x'"},
        {"# comment\n\nscreen 10\n", "script:3: 'screen' takes 2 arguments, got 1"},
        {"screen 0 100\n", "script:1: screen size must be 1 to 16384 pixels: '0'"},
        {"platform ios\n", "script:1: unknown platform 'ios' (android, desktop or web)"},
        {"dt fast\n", "script:1: time step must be 0 to 10 seconds: 'fast'"},
        {"touch pressed 1 2\n",
         "script:1: unknown touch phase 'pressed' (began, moved, stationary, ended, cancelled)"},
        {"touch began 1\n", "script:1: 'touch' takes 3 to 4 arguments, got 2"},
        {"touch began x 2\n", "script:1: touch position must be a number: 'x'"},
        {"key f1 down\n", "script:1: unknown key 'f1' (left, right, up, down, tab, shift+tab, "
                          "enter, space, escape, u, shift+u, h, r, ctrl+z, ctrl+y)"},
        {"key escape pressed\n", "script:1: key state must be down, up or up-alone: 'pressed'"},
        {"print\n", "script:1: 'print' needs what to print"},
        {"print weather\n", "script:1: unknown thing to print 'weather'"},
        {"print object\n", "script:1: 'print object' takes 1 argument, got 0"},
        {"seed -1\n", "script:1: seed must be 0 to 4294967295: '-1'"},
        {"prefs Save lots\n", "script:1: stored value must be a 32-bit whole number: 'lots'"},
    };
    for (const Case& c : cases) {
        // Both streams gather text from case to case; err must start empty because its whole
        // content is compared.
        out.str("");
        err.str("");
        // The run's result is 2 when a script is refused or cannot go on, 1 when an expectation
        // fails and 0 when all went well.
        EXPECT_EQ(runner.run(c.script), 2) << c.script;
        EXPECT_EQ(err.str(), std::string(c.message) + "\n") << c.script;
        EXPECT_EQ(engine.frameCount(), 0) << "ran before the bad line: " << c.script;
    }
}

TEST_F(RunnerTest, CommandsThatCannotBeCarriedOutStopTheRun) {
    // Every line here is well formed, so the script does start; the absent object is found out at
    // the tap. A frame count of 1 shows that "frames 5" was not reached.
    EXPECT_EQ(runner.run("frames 1\ntap Nowhere\nframes 5\n"), 2);
    EXPECT_EQ(err.str(), "script:2: no object named 'Nowhere'\n");
    EXPECT_EQ(engine.frameCount(), 1);
    err.str("");
    // Correct in itself, but the engine has kept its one frame from the run before, and the size
    // can be set only ahead of that.
    EXPECT_EQ(runner.run("screen 100 100\n"), 2);
    EXPECT_EQ(err.str(), "script:1: 'screen' must come before the first frame\n");
}

TEST_F(RunnerTest, ExpectationsCompareWithTheLastPrintedLine) {
    EXPECT_EQ(runner.run("frames 3\nprint frame\nexpect frame 3\n"), 0);
    // Frames carry over between runs of one runner: the engine still stands at 3, so this
    // expectation of 4 fails with result 1.
    EXPECT_EQ(runner.run("print frame\nexpect frame 4\n"), 1);
    EXPECT_EQ(err.str(), "script:2: expected 'frame 4', got 'frame 3'\n");
    log.info("hello");
    EXPECT_EQ(runner.run("expect log hello\n"), 0);
    EXPECT_EQ(runner.run("expect log hello\n"), 1); // each log line is matched once, in order
}

// A value the game defines stands in a script as ${name}; an unknown one is a bad line.
TEST_F(RunnerTest, DefinedValuesStandInForTheirNames) {
    runner.define("n", "3");
    // The name is replaced in the expectation as well as in the command: the lines become "frames
    // 3" and "expect frame 3".
    EXPECT_EQ(runner.run("frames ${n}\nprint frame\nexpect frame ${n}\n"), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(runner.run("frames 1\n\nprint ${m}\n"), 2);
    EXPECT_EQ(err.str(), "script:3: unknown value '${m}'\n");
    err.str("");
    // Without a closing brace the message quotes the text from ${ to the end of that line.
    EXPECT_EQ(runner.run("frames ${n\nframes 1\n"), 2);
    EXPECT_EQ(err.str(), "script:1: unknown value '${n' (no closing })\n");
    EXPECT_EQ(engine.frameCount(), 3); // nothing of a script with a bad value runs
}

// What the game and the back ends add reaches the object it is bound to, and the table
// of added commands says when it is full, at once and in every build type.
struct Tally {
    // Adds up arguments, not calls: "count a b" and "count c" together make 3.
    int calls = 0;
    std::string count(const qf::ScriptRunner::Call& c) {
        calls += static_cast<int>(c.args.size());
        return "";
    }
};

// A free function bound to an object gets that object first; the text to print goes out through
// line, where the next expect finds it.
std::string tallyLine(Tally& t, const qf::ScriptRunner::Call&, std::string& line) {
    line = "tally " + std::to_string(t.calls);
    return "";
}

TEST_F(RunnerTest, AddedCommandsReachTheirObjectAndAFullTableIsAnError) {
    Tally tally;
    using Command = qf::ScriptRunner::Command;
    // The command works on this very tally, not on a copy: the print below reads the total from
    // it, and so does the test at the end.
    EXPECT_TRUE(runner.addCommand("count", 0, 3, Command::bind<&Tally::count>(tally)));
    EXPECT_TRUE(runner.addPrint("tally", 0, 0, qf::ScriptRunner::Print::bind<tallyLine>(tally)));
    EXPECT_EQ(runner.run("count a b\ncount c\nprint tally\nexpect tally 3\n"), 0);
    EXPECT_EQ(err.str(), "");

    // Static, so the names outlive the runner, which belongs to the fixture and goes after this
    // body. The loop runs to kMostAdded inclusive, which gives one name more than the table holds.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (size_t i = 0; i <= qf::ScriptRunner::kMostAdded; ++i)
            n.push_back("extra" + std::to_string(i));
        return n;
    }();
    const Command nothing = Command::bind<&Tally::count>(tally);
    // Starts at 2 because "count" and "tally" have taken two places already: commands and prints
    // share one table. The loop fills it exactly.
    for (size_t i = 2; i < qf::ScriptRunner::kMostAdded; ++i)
        EXPECT_TRUE(runner.addCommand(names[i], 0, 0, nothing)) << names[i];
    EXPECT_EQ(err.str(), "");
    EXPECT_FALSE(runner.addCommand(names.back(), 0, 0, nothing));
    const std::string most = std::to_string(qf::ScriptRunner::kMostAdded);
    EXPECT_EQ(err.str(), "the script runner holds " + most + " added commands and prints, and '" +
                             names.back() + "' is one more: it cannot run scripts\n");
    err.str("");
    // After a refused command even a correct script is turned down before its first line: the
    // tally stays at 3 and no frame runs.
    EXPECT_EQ(runner.run("count a\nframes 1\n"), 2);
    EXPECT_EQ(err.str(), "no script runs: '" + names.back() + "' could not be added\n");
    EXPECT_EQ(tally.calls, 3);
    EXPECT_EQ(engine.frameCount(), 0);
}

} // namespace

namespace {

TEST(ScriptNumbers, DecimalsParseAndPrintedFloatsComeBack) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // The whole text must be a number: leading spaces, trailing letters, hex, a decimal comma,
    // "inf" and "nan" are refused, and so is 1e999, which no float can hold.
    const Case cases[] = {
        {"0.25", true, 0.25f}, {"540", true, 540.0f}, {"-2", true, -2.0f},
        {"+1.5", true, 1.5f},  {".5", true, 0.5f},    {"5.", true, 5.0f},
        {"1e-3", true, 1e-3f}, {"2E2", true, 200.0f}, {"0.016666668", true, 1.0f / 60.0f},
        {"", false, 0},        {"-", false, 0},       {".", false, 0},
        {"1e", false, 0},      {"1.5x", false, 0},    {" 1", false, 0},
        {"inf", false, 0},     {"nan", false, 0},     {"0x10", false, 0},
        {"1,5", false, 0},     {"1e999", false, 0}};
    for (const Case& c : cases) {
        float v = -99;
        EXPECT_EQ(qf::parseFloat(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // What the runner prints, it reads back as the same float.
    qf::SeededRandom r(3);
    for (int i = 0; i < 20000; ++i) {
        // Every seventh value is shrunk to at most 0.005 in size, so that small numbers and the
        // exponent notation are tried as well.
        float f = r.range(-5000.0f, 5000.0f) * (i % 7 == 0 ? 1e-6f : 1.0f);
        float back = 0;
        ASSERT_TRUE(qf::parseFloat(qf::formatFloat(f), back)) << qf::formatFloat(f);
        ASSERT_EQ(back, f) << qf::formatFloat(f);
    }
}

// The runner's numbers are written and read without the C library's printf and strtoll
// (the page carries neither); they say exactly what those would.
TEST(ScriptNumbers, SameAsTheCLibrary) {
    // Nine significant digits are enough to tell any two floats apart, which is what lets a
    // printed value be read back exactly.
    auto printf9g = [](float f) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
        return std::string(buf);
    };
    // Many of these sit where %.9g changes notation: 1e-4 is printed as 0.0001 but 1e-5 as 1e-05,
    // and from 1e9 upwards the exponent form is used. Others are the largest, the smallest normal
    // and some subnormal floats.
    std::vector<float> floats = {
        0.0f,     -0.0f,         1.0f,        0.1f,           1.0f / 3,
        1e-4f,    9.99999e-5f,   1e-5f,       123456789.0f,   999999999.0f,
        1e9f,     1e10f,         16777216.0f, 3.40282347e38f, 1.17549435e-38f,
        1.4e-45f, 5.877472e-39f, 0.5f,        2.5f,           1e-45f,
        1e38f,    33554436.0f,   8.589973e9f};
    // Goes over a copy, because push_back may move the vector's storage while the loop is reading
    // it.
    for (float f : std::vector<float>(floats))
        floats.push_back(-f);
    // Every exponent, with random mantissas: ties, carries and both notations.
    std::mt19937 gen(7);
    for (int i = 0; i < 60000; ++i) {
        std::uint32_t bits = static_cast<std::uint32_t>(gen());
        // An exponent field of all ones means infinity or NaN; the infinities are checked by
        // themselves below.
        if ((bits >> 23 & 0xFF) == 0xFF) continue;
        float f;
        // Copies the bits as they are; a cast of the value would convert the number instead.
        std::memcpy(&f, &bits, sizeof f);
        floats.push_back(f);
    }
    for (float f : floats)
        ASSERT_EQ(qf::formatFloat(f), printf9g(f));
    EXPECT_EQ(qf::formatFloat(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(qf::formatFloat(-std::numeric_limits<float>::infinity()), "-inf");

    const char* ints[] = {"0",
                          "7",
                          "-7",
                          "+7",
                          " 12",
                          "\t-3",
                          "12 ",
                          "",
                          " ",
                          "-",
                          "+",
                          "1x",
                          "x1",
                          "0x10",
                          "9223372036854775807",
                          "9223372036854775808",
                          "-9223372036854775808",
                          "-9223372036854775809",
                          "00042",
                          "+-1",
                          "99999999999999999999"};
    for (const char* text : ints) {
        // strtoll sets errno when a number is out of range but does not clear it on success, so an
        // earlier overflow in the list would otherwise spoil the next case.
        errno = 0;
        char* end = nullptr;
        long long want = std::strtoll(text, &end, 10);
        // Accepted means: not empty, in range, at least one digit read and nothing left over. So "
        // 12" and "+7" pass, while "12 ", "-" and "0x10" (which stops at the x) do not. parseFloat
        // is stricter here and refuses a leading space.
        bool ok = *text && errno == 0 && end != text && *end == 0;
        long long got = -1;
        EXPECT_EQ(qf::parseInt(text, got), ok) << "'" << text << "'";
        if (ok) {
            EXPECT_EQ(got, want) << text;
        }
    }
}

} // namespace

namespace {

TEST(RunnerOnTheGame, TapsOnlyWhatIsOnScreen) {
    std::ostringstream out, err;
    qf::ScriptLog log{out};
    // The game is started with a log and no other service.
    Engine engine{qf::Services{&log}};
    qf::HeadlessDriver driver{engine};
    qf::ScriptRunner runner{driver, log, out, err};
    game::startGame(engine);
    // The board is a screen away from the title, where the game opens.
    EXPECT_EQ(runner.run("frames 1\nprint screenpoint quad0\ntap quad0\n"), 2);
    EXPECT_EQ(err.str(), "script:3: no object named 'quad0' on screen\n");
    // The print shows that quad0 does exist and has a screen point; the tap alone refuses it for
    // being out of view. The text is searched for, not compared whole, since the log was built on
    // the same stream.
    EXPECT_NE(out.str().find("= screenpoint quad0 "), std::string::npos);
}

} // namespace
