// The simulated ads SDK on its own (its thread, its clock, its handles), and the ad
// controller on top of it where scripts cannot look: which thread runs the game's
// side of each answer, and answers that arrive after the controller has gone.
#include "Admob/IntiAdmob.h"
#include "app/AdsCommands.h"

#include "host/Basic.h"
#include "host/Engine.h"
#include "host/ScriptRunner.h"
#include "host/SimulatedAds.h"
#include "host/headless/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::ads::AdError;
using qf::ads::AdPosition;
using qf::ads::AdRequest;
using qf::ads::AdSize;
using qf::ads::Callback;
using qf::ads::InterstitialAd;
using qf::ads::InterstitialLoadCallback;
using qf::ads::SimulatedAds;
using qf::ads::SimulatedAdsOptions;
using State = SimulatedAds::State;

// Sets three options and leaves the rest at their defaults: no frequency cap, and a banner that
// fills. Several tests count on the 0.5 s default delay when they work out due times.
SimulatedAdsOptions opts(bool fill = true, double delay = 0.5, bool openOk = true) {
    SimulatedAdsOptions o;
    o.fill = fill;
    o.loadDelay = delay;
    o.openSucceeds = openOk;
    return o;
}

// What one load request got back, and on which thread.
struct Answer {
    // Tells the three outcomes apart: 0 is not answered yet, 1 is answered, and more means the
    // same request was answered twice.
    int calls = 0;
    std::unique_ptr<InterstitialAd> ad;
    std::optional<AdError> error;
    // Until an answer arrives this is the default id, which belongs to no running thread, so
    // comparing it with sdkThread() also proves that the handler ran.
    std::thread::id thread;
};

// Runs on whichever thread delivers the answer. It takes ownership of the ad but copies the error,
// so the Answer does not depend on the pointer after the call. Clearing the old error first keeps
// a second answer from showing a stale one. There is no lock: tests read the Answer after tick has
// returned.
void note(Answer& a, std::unique_ptr<InterstitialAd> ad, const AdError* error) {
    ++a.calls;
    a.ad = std::move(ad);
    a.error.reset();
    if (error) a.error = *error;
    a.thread = std::this_thread::get_id();
}

// The callback writes into the caller's Answer, so that object must stay alive until the request
// is answered or the SDK is gone.
InterstitialLoadCallback record(Answer& answer) {
    return InterstitialLoadCallback::bind<note>(answer);
}

// A handler that does nothing.
auto nothing = [] {};

// Loads one interstitial at time 0 and ticks until it is answered.
std::unique_ptr<InterstitialAd> loadOne(SimulatedAds& sdk, double at = 0) {
    Answer a;
    // Sets the clock before asking, because a request falls due at the time it was made plus the
    // delay. With `at` 9 and a delay of 0.5 it is due at 9.5, which the second tick reaches
    // exactly.
    sdk.tick(at);
    sdk.loadInterstitial("unit", AdRequest{}, record(a));
    sdk.tick(at + sdk.options().loadDelay);
    // Null when the request was not filled, so callers assert on the result before using it. `at`
    // should not lie before a time the SDK has already been ticked to.
    return std::move(a.ad);
}

// ---------------------------------------------------------------- the SDK alone

TEST(SimulatedAds, LoadIsAnsweredOnTheSdkThreadOnceItsDelayHasPassed) {
    struct Case {
        bool fill;
        double delay;
    };
    // Covers both outcomes, a delay of zero and a delay longer than a second.
    for (Case c : {Case{true, 0.5}, Case{false, 0.5}, Case{true, 0}, Case{false, 2.25}}) {
        SCOPED_TRACE("fill=" + std::to_string(c.fill) + " delay=" + std::to_string(c.delay));
        SimulatedAds sdk(opts(c.fill, c.delay));
        Answer a;
        // Starting at 1.0 rather than 0 shows that the delay counts from the request: 2.25 falls
        // due at 3.25, not at 2.25.
        sdk.tick(1.0);
        sdk.loadInterstitial("unit-7", AdRequest{}, record(a));
        // Checked before any further tick, so even the zero-delay case has to report Loading and
        // must not answer from inside the call.
        EXPECT_EQ(sdk.interstitialState(), State::Loading);
        EXPECT_EQ(a.calls, 0) << "the load call returns before its answer";
        // With no delay the early probe would tick to just before 1.0, a time that has already
        // passed, so it is skipped.
        if (c.delay > 0) {
            sdk.tick(1.0 + c.delay - 1e-6);
            EXPECT_EQ(a.calls, 0) << "answered before its delay";
        }
        // For a zero delay this repeats time 1.0; a tick that does not advance the clock still
        // delivers what is due.
        sdk.tick(1.0 + c.delay);
        // tick returns only after the answer has been delivered.
        ASSERT_EQ(a.calls, 1);
        EXPECT_EQ(a.thread, sdk.sdkThread());
        EXPECT_NE(a.thread, std::this_thread::get_id());
        if (c.fill) {
            ASSERT_TRUE(a.ad);
            EXPECT_FALSE(a.error);
            EXPECT_TRUE(a.ad->canShowAd());
            ASSERT_TRUE(a.ad->getResponseInfo());
            // The number is 1 because each case has its own SDK, and the text carries the unit the
            // load asked for.
            EXPECT_EQ(a.ad->getResponseInfo()->toString(), "SimulatedAds test ad #1 for unit-7");
            EXPECT_EQ(sdk.interstitialState(), State::Ready);
        } else {
            EXPECT_FALSE(a.ad);
            ASSERT_TRUE(a.error);
            EXPECT_EQ(a.error->toString(), "No fill");
            EXPECT_EQ(sdk.interstitialState(), State::None);
        }
        // A tick far past the due time would repeat the answer if the request were still queued.
        sdk.tick(100);
        EXPECT_EQ(a.calls, 1) << "an answer comes once";
        // Counts requests, not fills: the unfilled cases also give 1.
        EXPECT_EQ(sdk.loads(), 1);
    }
}

TEST(SimulatedAds, FillIsDecidedWhenTheAnswerComesAndTheDelayWhenAsked) {
    SimulatedAds sdk(opts(true, 1.0));
    Answer a;
    sdk.loadInterstitial("u", AdRequest{}, record(a));
    // Both options change while the request waits. Had the new delay applied, nothing would arrive
    // at 1.0; had the old fill applied, an ad would.
    sdk.setOptions(opts(false, 5.0)); // the network runs dry; the request keeps its delay
    sdk.tick(1.0);
    ASSERT_EQ(a.calls, 1);
    EXPECT_FALSE(a.ad);
    EXPECT_TRUE(a.error);
}

TEST(SimulatedAds, LoadsAnswerInDueOrderThenRequestOrder) {
    SimulatedAds sdk(opts(true, 3.0));
    std::vector<int> order;
    // The handlers push without a lock because one SDK thread calls them in turn, and the test
    // reads the vector after tick has returned.
    auto note1 = [&order](std::unique_ptr<InterstitialAd>, const AdError*) { order.push_back(1); };
    auto note2 = [&order](std::unique_ptr<InterstitialAd>, const AdError*) { order.push_back(2); };
    auto note3 = [&order](std::unique_ptr<InterstitialAd>, const AdError*) { order.push_back(3); };
    sdk.loadInterstitial("u", AdRequest{}, InterstitialLoadCallback::to(note1)); // due 3
    sdk.setOptions(opts(true, 1.0));
    sdk.loadInterstitial("u", AdRequest{}, InterstitialLoadCallback::to(note2)); // due 1
    sdk.setOptions(opts(true, 3.0));
    sdk.loadInterstitial("u", AdRequest{}, InterstitialLoadCallback::to(note3)); // due 3, after 1
    // One tick passes all three due times, so the order comes from the SDK's sorting and not from
    // separate ticks: due 1 goes first, then the two due at 3 in the order they were asked.
    sdk.tick(10);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

TEST(SimulatedAds, InitializationCompletesOnTheSdkThread) {
    for (bool enabled : {true, false}) {
        SimulatedAdsOptions o;
        o.enabled = enabled;
        SimulatedAds sdk(o);
        int calls = 0;
        // Starts as the opposite of the expected value, so the check below cannot pass unless the
        // handler wrote it.
        bool ready = !enabled;
        std::thread::id thread;
        auto onInit = [&](const qf::ads::InitStatus& s) {
            ++calls;
            ready = s.ready;
            thread = std::this_thread::get_id();
        };
        sdk.initialize(Callback<const qf::ads::InitStatus&>::to(onInit));
        EXPECT_EQ(calls, 0);
        // Initialization has no delay to wait out, so a tick at time 0 completes it. With ads
        // disabled it is still answered, with ready false.
        sdk.tick(0);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(ready, enabled);
        EXPECT_EQ(thread, sdk.sdkThread());
    }
}

TEST(SimulatedAds, ShownInterstitialCoversTheGameUntilClosedThenSaysSoOnItsThread) {
    SimulatedAds sdk(opts());
    auto ad = loadOne(sdk);
    ASSERT_TRUE(ad);
    std::vector<std::thread::id> closed;
    int failed = 0;
    // Events append handlers: both run.
    auto onClosed = [&] { closed.push_back(std::this_thread::get_id()); };
    auto onFailed = [&](const AdError&) { ++failed; };
    ad->addClosedHandler(Callback<>::to(onClosed));
    // The same handler is added twice on purpose; one close must then give two entries, where a
    // replaced handler would give one.
    ad->addClosedHandler(Callback<>::to(onClosed));
    ad->addFailedToOpenHandler(Callback<const AdError&>::to(onFailed));

    EXPECT_FALSE(sdk.coversGame());
    ad->show();
    EXPECT_FALSE(ad->canShowAd()) << "an ad shows once";
    EXPECT_TRUE(sdk.coversGame());
    EXPECT_TRUE(sdk.overlay().interstitialShown);
    EXPECT_EQ(sdk.interstitialState(), State::Shown);
    EXPECT_EQ(sdk.shows(), 1);
    sdk.tick(1);
    EXPECT_TRUE(sdk.coversGame()) << "it stays until the player closes it";
    EXPECT_TRUE(closed.empty());

    // Closing has two steps: the game is uncovered at once, while the closed event waits in the
    // SDK until a tick delivers it on the SDK's thread.
    sdk.closeShown();
    EXPECT_FALSE(sdk.coversGame());
    EXPECT_TRUE(closed.empty()) << "the closed event comes with the next tick";
    sdk.tick(1.1);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0], sdk.sdkThread());
    // An ad that opened and closed normally reports no failure, although a failure handler is
    // attached.
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(sdk.interstitialState(), State::None);

    sdk.closeShown(); // nothing shown: nothing happens
    sdk.tick(1.2);
    EXPECT_EQ(closed.size(), 2u);
}

// The frequency cap: for `cap` game seconds after an interstitial opened, loads are
// answered "No fill"; what counts is when the answer comes, not when it was asked.
TEST(SimulatedAds, AShownInterstitialTakesEveryTouchAndClosesOnItsCross) {
    // 400 by 800 is the size of the drawing area. The same size goes to takeTouches, so the cross
    // is looked for where this rectangle puts it.
    const qf::PixelRect close = qf::ads::adCloseRect(400, 800);
    const float cx = close.x + close.w / 2, cy = close.y + close.h / 2;
    using qf::TouchPhase;
    struct Case {
        const char* what;
        std::vector<qf::Touch> touches;
        bool closes;
    };
    // A touch closes the ad when it begins on the cross. Moving over it or lifting from it does
    // not, so a finger already down when the ad appears cannot dismiss it by accident. The last
    // case shows that every finger is examined, not just the first.
    const Case cases[] = {
        {"no touch", {}, false},
        {"a tap elsewhere", {{0, 200, 400, TouchPhase::Began}}, false},
        {"a finger moving over the cross", {{0, cx, cy, TouchPhase::Moved}}, false},
        {"a lift on the cross", {{0, cx, cy, TouchPhase::Ended}}, false},
        {"a tap on the cross", {{0, cx, cy, TouchPhase::Began}}, true},
        {"two fingers, the second on the cross",
         {{0, 200, 400, TouchPhase::Began}, {1, cx, cy, TouchPhase::Began}},
         true},
    };
    for (const Case& c : cases) {
        SimulatedAds sdk(opts());
        // takeTouches may edit the list it is given, so each case works on a copy.
        std::vector<qf::Touch> touches = c.touches;
        // With no ad up the call claims nothing and leaves the list whole, so the game gets its
        // input.
        EXPECT_FALSE(sdk.takeTouches(touches, 400, 800, true)) << c.what << ": nothing shown";
        EXPECT_EQ(touches.size(), c.touches.size()) << c.what;
        auto ad = loadOne(sdk);
        ASSERT_TRUE(ad);
        ad->show();
        // The result says whether the ad has the screen, not whether a touch hit something: it is
        // true for an empty list too, and also for the very call that closes the ad.
        EXPECT_TRUE(sdk.takeTouches(touches, 400, 800, false)) << c.what;
        EXPECT_EQ(!sdk.coversGame(), c.closes) << c.what;
    }
}

// In a frame around the game the banner takes the touches that land on it, and only
// those; elsewhere it takes none.
TEST(SimulatedAds, TheBannerTakesTouchesOnItInAFrame) {
    SimulatedAds sdk(opts());
    auto banner = sdk.createBanner("unit", AdSize::Banner(), AdPosition::Bottom);
    banner->loadAd(AdRequest{});
    // The request was made at time 0, so ticking to the delay itself is enough to fill the banner.
    sdk.tick(sdk.options().loadDelay);
    ASSERT_TRUE(sdk.bannerShown());
    const qf::PixelRect b = qf::ads::bannerRect(400, 800);
    // Finger 0 lands on the middle of the banner and finger 1 on the game above it, so the
    // surviving id shows which touch was removed.
    const std::vector<qf::Touch> both{{0, b.x + b.w / 2, b.y + b.h / 2, qf::TouchPhase::Began},
                                      {1, 200, 300, qf::TouchPhase::Began}};
    std::vector<qf::Touch> framed = both, whole = both;
    // The last argument says whether the game sits in a frame. The result is false even when the
    // banner takes a touch, since the rest of the input still belongs to the game; the taken touch
    // is just erased from the list.
    EXPECT_FALSE(sdk.takeTouches(framed, 400, 800, true));
    ASSERT_EQ(framed.size(), 1u);
    EXPECT_EQ(framed[0].fingerId, 1);
    // Outside a frame both touches reach the game, including the one over the banner.
    EXPECT_FALSE(sdk.takeTouches(whole, 400, 800, false));
    EXPECT_EQ(whole.size(), 2u);
}

// What the player sees of the ads: the banner at the bottom once it has loaded, the
// interstitial over everything with its cross where a tap closes it.
TEST(SimulatedAds, DrawsItsTestAdsOverTheGame) {
    SimulatedAds sdk(opts());
    // Draws into a fresh list each time, so lists taken at different moments can be compared by
    // their length and contents.
    auto draw = [&sdk](bool dark = false) {
        qf::DisplayList list;
        qf::Emitter out(list);
        sdk.drawOverlay(400, 800, dark, out);
        out.finish();
        return list;
    };
    qf::DisplayList none = draw();
    EXPECT_TRUE(none.cmds.empty());

    auto banner = sdk.createBanner("unit", AdSize::Banner(), AdPosition::Bottom);
    banner->loadAd(AdRequest{});
    sdk.tick(sdk.options().loadDelay);
    qf::DisplayList withBanner = draw();
    ASSERT_FALSE(withBanner.cmds.empty());
    // The banner draws its paper first and its words last. The contrast check below depends on
    // that order when it takes the front and back colours.
    EXPECT_EQ(withBanner.cmds[0].box, qf::ads::bannerRect(400, 800));
    // The literal is split before "50" because a hex escape takes as many hex digits as follow it;
    // joined, the digits 5 and 0 would become part of the escape.
    EXPECT_EQ(withBanner.cmds.back().text, "Test Ad \xC2\xB7 banner 320\xC3\x97"
                                           "50");
    // In the game's dark mode the banner is dark too, its words at AA contrast in both.
    auto luminance = [](const qf::Rgba& c) {
        // Undoes the sRGB curve for one channel, since luminance has to be summed from linear
        // light.
        auto lin = [](float v) {
            return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        // The weights add up to 1, so white gives 1 and black gives 0.
        return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    for (bool dark : {false, true}) {
        qf::DisplayList b = draw(dark);
        const float paper = luminance(b.cmds.front().color), ink = luminance(b.cmds.back().color);
        // Dark paper must fall below 0.2 and light paper must not, which ties the flag to the
        // colours actually drawn.
        EXPECT_EQ(paper < 0.2f, dark) << "the banner's paper in " << (dark ? "dark" : "light");
        // The WCAG contrast ratio, with the lighter colour on top so that one formula serves both
        // modes. Black on white gives 1.05 / 0.05 = 21; AA asks for at least 4.5 for normal text.
        EXPECT_GE((std::max(paper, ink) + 0.05f) / (std::min(paper, ink) + 0.05f), 4.5f) << dark;
    }

    // Starts at 1 because the clock already stands at 0.5 from the banner's load.
    auto ad = loadOne(sdk, 1);
    ASSERT_TRUE(ad);
    ad->show();
    qf::DisplayList shown = draw();
    // Stops the test here if the interstitial added nothing, since the next line indexes just past
    // the banner's commands.
    ASSERT_GT(shown.cmds.size(), withBanner.cmds.size());
    // The banner's commands still come first, so the entry at the old length is the first one the
    // interstitial drew.
    const qf::DrawCmd& cover = shown.cmds[withBanner.cmds.size()];
    EXPECT_EQ(cover.box, (qf::PixelRect{0, 0, 400, 800})) << "the interstitial covers it all";
    EXPECT_EQ(shown.cmds.back().box, qf::ads::adCloseRect(400, 800)) << "its cross is on top";
}

TEST(SimulatedAds, FrequencyCapAnswersNoFillUntilItHasPassedSinceTheLastOpening) {
    struct Case {
        double cap;
        double askedAt; // the ad opened at 10; answers come 0.5 s after the asking
        bool fills;
    };
    // With a cap of 90 and an opening at 10, the cap ends at 100. Asked at 99.4, the answer comes
    // at 99.9 and is refused; asked at 99.5, it comes at exactly 100 and fills, so the end itself
    // is outside the cap. These halves are exact in binary, so rounding does not blur that edge.
    for (Case c :
         {Case{0, 10, true}, Case{90, 10, false}, Case{90, 99.4, false}, Case{90, 99.5, true},
          Case{90, 150, true}, Case{5, 14, false}, Case{5, 15, true}}) {
        SCOPED_TRACE("cap=" + std::to_string(c.cap) + " asked at " + std::to_string(c.askedAt));
        SimulatedAdsOptions o = opts();
        o.frequencyCap = c.cap;
        SimulatedAds sdk(o);
        auto first = loadOne(sdk, 9);
        ASSERT_TRUE(first) << "nothing has opened yet: the first load fills";
        // Moves the clock on from the 9.5 of the load, so that the opening is stamped 10 as the
        // table assumes.
        sdk.tick(10);
        first->show();
        ASSERT_EQ(sdk.shows(), 1);
        // Closed straight away, at 10: the refusals below show that closing does not lift the cap,
        // which runs from the opening.
        sdk.closeShown();
        Answer a;
        sdk.tick(c.askedAt);
        sdk.loadInterstitial("unit", AdRequest{}, record(a));
        sdk.tick(c.askedAt + 0.5);
        ASSERT_EQ(a.calls, 1);
        // An answer carries either an ad or an error; the two checks together rule out both and
        // neither.
        EXPECT_EQ(a.ad != nullptr, c.fills);
        EXPECT_EQ(a.error.has_value(), !c.fills);
        if (a.error) {
            EXPECT_EQ(a.error->toString(), "No fill");
        }
    }
}

TEST(SimulatedAds, PlayedGamesAreCappedAndScriptedRunsAreNot) {
    // A person playing gets 90 game seconds between interstitials. Scripts get no cap, so their
    // loads do not depend on when an earlier ad opened.
    EXPECT_EQ(SimulatedAdsOptions::played(true).frequencyCap, 90);
    EXPECT_TRUE(SimulatedAdsOptions::played(true).enabled);
    EXPECT_FALSE(SimulatedAdsOptions::played(false).enabled);
    EXPECT_EQ(SimulatedAdsOptions::scripted(true).frequencyCap, 0);
    EXPECT_EQ(SimulatedAdsOptions{}.frequencyCap, 0);
}

TEST(SimulatedAds, FailuresToOpenComeAsEventsAndNeverCoverTheGame) {
    struct Case {
        const char* name;
        bool openOk;
        int showsBefore; // shows already made of the ad before the one that fails
        const char* error;
    };
    // The first ad fails on its first show because opening is switched off. The second opens once,
    // is closed, and then fails because it is spent.
    for (Case c : {Case{"open fails", false, 0, "The ad could not be opened."},
                   Case{"shown twice", true, 1, "The ad has already been shown."}}) {
        SCOPED_TRACE(c.name);
        SimulatedAds sdk(opts(true, 0.5, c.openOk));
        auto ad = loadOne(sdk);
        std::vector<std::string> errors;
        std::thread::id thread;
        auto onFailed = [&](const AdError& e) {
            errors.push_back(e.toString());
            thread = std::this_thread::get_id();
        };
        ad->addFailedToOpenHandler(Callback<const AdError&>::to(onFailed));
        for (int i = 0; i < c.showsBefore; ++i) {
            ad->show();
            // Closes each earlier showing, so the coversGame check below is about the failing show
            // alone.
            sdk.closeShown();
        }
        ad->show();
        EXPECT_FALSE(sdk.coversGame());
        // A failed opening also uses the ad up, so a caller needs a new load and cannot retry the
        // same ad.
        EXPECT_FALSE(ad->canShowAd());
        EXPECT_TRUE(errors.empty()) << "events come with the next tick";
        sdk.tick(2);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
        EXPECT_EQ(thread, sdk.sdkThread());
        // Failed attempts are not counted as shows: 0 in the first case, 1 in the second.
        EXPECT_EQ(sdk.shows(), c.showsBefore);
    }
}

TEST(SimulatedAds, DestroyedInterstitialSendsNothingAndLeavesTheScreen) {
    // Destroyed after its open failed, before the event was delivered.
    {
        // The third argument makes opening fail, so show() leaves a failure event waiting for the
        // next tick.
        SimulatedAds sdk(opts(true, 0.5, false));
        auto ad = loadOne(sdk);
        int failed = 0;
        auto onFailed = [&](const AdError&) { ++failed; };
        // Shares the counter with the failure handler, so an event of either kind breaks the
        // checks.
        auto onClosed = [&] { ++failed; };
        ad->addFailedToOpenHandler(Callback<const AdError&>::to(onFailed));
        ad->show();
        // Must come before the tick: the event is already queued, and destroying the ad has to
        // cancel it.
        ad->destroy();
        sdk.tick(5);
        EXPECT_EQ(failed, 0);
        ad->show(); // harmless
        // A handler added after destroy is accepted but not called, even though show() was tried
        // again.
        ad->addClosedHandler(Callback<>::to(onClosed));
        sdk.tick(6);
        EXPECT_EQ(failed, 0);
    }
    // Destroyed while on screen.
    {
        SimulatedAds sdk(opts());
        auto ad = loadOne(sdk);
        int closed = 0;
        auto onClosed = [&] { ++closed; };
        ad->addClosedHandler(Callback<>::to(onClosed));
        ad->show();
        ASSERT_TRUE(sdk.coversGame());
        // Destroying a visible ad uncovers the game at once. It is not a close by the player, so
        // no closed event follows, and closeShown then finds nothing to close.
        ad->destroy();
        EXPECT_FALSE(sdk.coversGame());
        EXPECT_EQ(sdk.interstitialState(), State::None);
        sdk.closeShown();
        sdk.tick(5);
        EXPECT_EQ(closed, 0);
    }
}

TEST(SimulatedAds, BannerShowsOnceARequestHasFilledIt) {
    struct Case {
        const char* name;
        bool enabled, bannerFill, destroy;
        bool shownBeforeDelay, shownAfter;
    };
    // Ads being off wins over bannerFill. The destroyed banner goes at 0.5, while its request is
    // still waiting for time 1, so the late answer must not bring it up.
    for (Case c : {Case{"fills", true, true, false, false, true},
                   Case{"no fill", true, false, false, false, false},
                   Case{"destroyed", true, true, true, false, false},
                   Case{"ads off", false, true, false, false, false}}) {
        SCOPED_TRACE(c.name);
        SimulatedAdsOptions o;
        o.enabled = c.enabled;
        o.bannerFill = c.bannerFill;
        o.loadDelay = 1;
        SimulatedAds sdk(o);
        auto banner = sdk.createBanner("b", AdSize::Banner(), AdPosition::Bottom);
        sdk.tick(0);
        EXPECT_FALSE(sdk.bannerShown()) << "a banner with no request shows nothing";
        banner->loadAd(AdRequest{});
        sdk.tick(0.5);
        EXPECT_EQ(sdk.bannerShown(), c.shownBeforeDelay);
        if (c.destroy) banner->destroy();
        sdk.tick(1);
        EXPECT_EQ(sdk.bannerShown(), c.shownAfter);
        if (c.shownAfter) {
            // The size comes from AdSize::Banner(), passed when the banner was created.
            EXPECT_EQ(sdk.overlay().bannerSize.width, 320);
            EXPECT_EQ(sdk.overlay().bannerSize.height, 50);
        }
    }
}

TEST(SimulatedAds, BannerThatFailsToReloadKeepsItsAd) {
    SimulatedAds sdk(opts(true, 0));
    auto banner = sdk.createBanner("b", AdSize::Banner(), AdPosition::Bottom);
    banner->loadAd(AdRequest{});
    sdk.tick(0);
    ASSERT_TRUE(sdk.bannerShown());
    // Interstitials and banners have separate fill options, so turning off the first alone would
    // let the reload succeed and prove nothing.
    SimulatedAdsOptions dry = opts(false, 0);
    dry.bannerFill = false;
    sdk.setOptions(dry);
    banner->loadAd(AdRequest{});
    sdk.tick(1);
    // A failed reload leaves the earlier ad on screen instead of blanking the banner.
    EXPECT_TRUE(sdk.bannerShown());
}

TEST(SimulatedAds, AdsOffMeansNoLoadFillsWhateverTheOptions) {
    SimulatedAdsOptions o = SimulatedAdsOptions::scripted(false);
    // Set after scripted(false) so that the options ask for a fill while ads are off; the refusal
    // can then come only from ads being off.
    o.fill = true;
    SimulatedAds sdk(o);
    Answer a;
    sdk.loadInterstitial("u", AdRequest{}, record(a));
    sdk.tick(10);
    // A load with ads off still gets its one answer. A caller waiting for completion would
    // otherwise wait for good.
    ASSERT_EQ(a.calls, 1);
    EXPECT_FALSE(a.ad);
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->toString(), "No fill");
}

TEST(SimulatedAds, HandlesOutliveTheSdkHarmlessly) {
    // Declared outside the inner block so that the handles live longer than the SDK that made
    // them.
    std::unique_ptr<InterstitialAd> ad, shown;
    std::unique_ptr<qf::ads::BannerView> banner;
    int answers = 0;
    auto onLoaded = [&](std::unique_ptr<InterstitialAd>, const AdError*) { ++answers; };
    auto onInit = [&](const qf::ads::InitStatus&) { ++answers; };
    {
        SimulatedAds sdk(opts());
        ad = loadOne(sdk);
        // Asked at time 1, after the first load has moved the clock to 0.5. Showing it leaves one
        // handle ready and one on screen when the SDK goes.
        shown = loadOne(sdk, 1);
        shown->show();
        banner = sdk.createBanner("b", AdSize::Banner(), AdPosition::Bottom);
        // Asked for but never answered: dropped with the SDK, not called.
        sdk.loadInterstitial("u", AdRequest{}, InterstitialLoadCallback::to(onLoaded));
        sdk.initialize(Callback<const qf::ads::InitStatus&>::to(onInit));
    } // joins the SDK's thread
    // Safe to read without a lock, since the thread that could have changed it has been joined.
    // Neither the load nor the initialization was called back on shutdown.
    EXPECT_EQ(answers, 0);
    // The handle still knows its own state without the SDK; the calls after this must tolerate
    // that nothing is left to act on them.
    EXPECT_TRUE(ad->canShowAd());
    ad->addClosedHandler(Callback<>::to(nothing));
    ad->show();
    ad->destroy();
    EXPECT_FALSE(ad->canShowAd());
    shown->destroy();
    banner->loadAd(AdRequest{});
    banner->destroy();
}

TEST(SimulatedAds, HandlesMayBeUsedFromOtherThreadsWhileTheSdkAnswers) {
    // Run under ThreadSanitizer in CI: the SDK's state is shared by the main thread,
    // its own thread and the caller's threads.
    SimulatedAds sdk(opts(true, 0.01));
    // Atomic because the SDK's thread adds to it while the main thread polls it.
    std::atomic<int> answered{0};
    // Calls back into the ad from within its own answer, so delivering an answer has to allow such
    // calls.
    auto onLoaded = [&](std::unique_ptr<InterstitialAd> ad, const AdError*) {
        if (ad && ad->canShowAd()) {
            ad->addClosedHandler(Callback<>::to(nothing));
            ad->show();
        }
        answered.fetch_add(1);
    };
    std::vector<std::thread> callers;
    // Three threads with 50 loads each make the 150 answers expected below.
    for (int t = 0; t < 3; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                sdk.loadInterstitial("u", AdRequest{}, InterstitialLoadCallback::to(onLoaded));
                (void)sdk.overlay();
                (void)sdk.interstitialState();
                sdk.closeShown();
                // Gives the other threads a turn, so that loads, closes and ticks interleave more.
                std::this_thread::yield();
            }
        });
    double t = 0;
    // The time limit allows about 100,000 ticks. If an answer is lost, the loop ends and the count
    // fails, instead of the test hanging.
    while (answered.load() < 150 && t < 1000) {
        t += 0.01;
        // Answers are delivered by ticks, and the callers do not tick, so the main thread must
        // keep the clock moving while they work.
        sdk.tick(t);
        std::this_thread::yield();
    }
    // The callers use the SDK and the handler by reference, so they must finish before either
    // leaves scope.
    for (auto& c : callers)
        c.join();
    sdk.tick(t + 1);
    EXPECT_EQ(answered.load(), 150);
    EXPECT_EQ(sdk.loads(), 150);
}

// ------------------------------------------------- the controller on the SDK

// A log that notes the thread each line is written on.
struct ThreadLog : qf::Log {
    struct Line {
        std::string text;
        std::thread::id thread;
    };
    // Guards `lines`, since a log line could come from the SDK's thread as well as from the main
    // one; catching that case is what the recorded id is for.
    std::mutex mutex;
    std::vector<Line> lines;
    void info(std::string_view text) override { add(text); }
    void error(std::string_view text) override { add(text); }
    void add(std::string_view text) {
        std::lock_guard<std::mutex> lock(mutex);
        // The id is taken here, inside the writer's own call, so it names the thread that logged
        // the text.
        lines.push_back({std::string(text), std::this_thread::get_id()});
    }
    // Matches whole lines; a line with anything after the text is not counted. Use countPrefix for
    // messages that end in variable details.
    int count(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (auto& l : lines)
            n += l.text == text;
        return n;
    }
    // rfind from position 0 can match only at the start, so this tests for a prefix without
    // searching the whole line.
    int countPrefix(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (auto& l : lines)
            n += l.text.rfind(prefix, 0) == 0;
        return n;
    }
};

// Must match the controller's wording exactly, trailing space included. The ad's response text
// follows it, so it is counted by prefix, while the closed line is counted whole.
const std::string kLoaded = "Interstitial ad loaded with response : ";
const std::string kClosed = "Interstitial Ad full screen content closed.";

// One controller alone in a scene, on the simulated SDK.
struct ControllerTest : ::testing::Test {
    // The log and the SDK are declared before the engine, which holds pointers to both. Members
    // are destroyed in reverse order, so the engine goes first.
    ThreadLog log;
    SimulatedAds sdk{opts(true, 0.5)};
    std::unique_ptr<qf::Engine> engine;
    const std::thread::id mainThread = std::this_thread::get_id();

    void SetUp() override {
        qf::Services s;
        s.log = &log;
        s.ads = &sdk;
        engine = std::make_unique<qf::Engine>(s);
        engine->registerScene(
            "Ads", [](qf::Scene& scene) { scene.create("Admob").addComponent<IntiAdmob>(); });
        // An empty scene, so that loading it takes the controller away while the engine keeps
        // running.
        engine->registerScene("Nothing", [](qf::Scene&) {});
        ASSERT_TRUE(engine->loadScene("Ads"));
    }
    // Each step also moves the SDK's clock and delivers what is due, so these tests need no tick
    // of their own while the engine lives. 40 frames are about 0.67 s, enough for one 0.5 s load.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->step(1.0f / 60.0f);
    }
    // Looked up afresh on each call, because loading a scene replaces the object and a kept
    // pointer would dangle. Null when the scene has no such object.
    IntiAdmob* controller() {
        qf::SceneObject* o = engine->scene().find("Admob");
        return o ? o->getComponent<IntiAdmob>() : nullptr;
    }
};

TEST_F(ControllerTest, EveryAnswerAndEventIsHandledOnTheMainThread) {
    frames(40); // started, loaded
    ASSERT_EQ(log.countPrefix(kLoaded), 1);
    controller()->ShowInterstitialAd();
    sdk.closeShown();
    frames(40); // closed, reloaded
    // The ad already held was loaded under the old options, but opening is judged when it is
    // shown, so this makes it fail; the reload that follows then gets no fill.
    sdk.setOptions(opts(false, 0.5, false));
    controller()->ShowInterstitialAd();
    frames(40);                         // failed to open, reloaded: no fill
    controller()->ShowInterstitialAd(); // not ready, reload: no fill
    frames(40);

    // Two loads filled, at the start and after the close. The two no-fill lines come from the
    // reload after the failed opening and from the one after "not ready".
    EXPECT_EQ(log.countPrefix(kLoaded), 2);
    EXPECT_EQ(log.count(kClosed), 1);
    EXPECT_EQ(log.countPrefix("Interstitial ad failed to open full screen content with error : "),
              1);
    EXPECT_EQ(log.count("interstitial ad failed to load an ad with error : No fill"), 2);
    EXPECT_EQ(log.count("Interstitial ad is not ready yet."), 1);
    for (auto& l : log.lines)
        EXPECT_EQ(l.thread, mainThread) << "written off the main thread: " << l.text;
}

TEST_F(ControllerTest, AnswerIsHandledInTheFrameItIsDue) {
    // Requested in frame 1 at t = 1/60; due 0.5 s later, in frame 31, every time.
    frames(30);
    EXPECT_EQ(log.countPrefix(kLoaded), 0);
    EXPECT_FALSE(controller()->_interstitialAd);
    frames(1);
    EXPECT_EQ(log.countPrefix(kLoaded), 1);
    // The answer starts on the SDK's thread, yet the main thread has stored the ad by the time the
    // same step returns.
    EXPECT_TRUE(controller()->_interstitialAd);
}

TEST_F(ControllerTest, TheLastAnswerToArriveIsTheAdHeld) {
    frames(1);
    // The first load, asked at 1/60 s, keeps its 0.5 s delay and is due at about 0.52. The second
    // is asked at the same time with 0.2 s and is due at about 0.22.
    sdk.setOptions(opts(true, 0.2));
    controller()->ShowInterstitialAd(); // a second load, answered first
    frames(40);
    ASSERT_EQ(log.countPrefix(kLoaded), 2);
    auto info = controller()->_interstitialAd->getResponseInfo();
    ASSERT_TRUE(info);
    // Ads are numbered as they are filled, so the first request, answered last, gets #2 and
    // replaces the ad held since the earlier answer.
    EXPECT_EQ(info->toString(), "SimulatedAds test ad #2 for test-interstitial-unit");
    // Both got their handlers; closing the held one reloads once.
    controller()->ShowInterstitialAd();
    sdk.closeShown();
    // One frame is enough to deliver the closed event and to ask for the reload; the new load's
    // answer is not waited for.
    frames(1);
    EXPECT_EQ(log.count(kClosed), 1);
    // Two loads from before plus one reload. A fourth would mean that the close had been handled
    // twice.
    EXPECT_EQ(sdk.loads(), 3);
}

TEST_F(ControllerTest, AnswersForAControllerThatHasGoneAreDropped) {
    struct Case {
        const char* name;
        bool showFirst; // gone while its ad is on screen, closed afterwards
    };
    for (Case c : {Case{"load under way", false}, Case{"ad on screen", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine->loadScene("Ads"));
        // One frame sends the request and leaves it unanswered; 40 frames bring the ad, so it can
        // be shown.
        frames(c.showFirst ? 40 : 1);
        if (c.showFirst) controller()->ShowInterstitialAd();
        size_t before = log.lines.size();
        ASSERT_TRUE(engine->loadScene("Nothing"));
        if (c.showFirst) {
            EXPECT_TRUE(sdk.coversGame()) << "the ad stays up; nothing released it";
            sdk.closeShown();
        }
        // One game second, longer than the 0.5 s delay, so a pending answer or closed event does
        // arrive and has to be dropped.
        frames(60);
        // An unchanged count covers every kind of line, including those a reload by the departed
        // controller would cause.
        EXPECT_EQ(log.lines.size(), before)
            << "the gone controller wrote " << log.lines.back().text;
    }
}

TEST_F(ControllerTest, AnswersAfterTheEngineHasGoneReachNothing) {
    frames(1);
    // The SDK and the log belong to the fixture and live on, so the load made in frame 1 is still
    // pending.
    engine.reset();
    sdk.tick(10); // the load's answer: the main-thread queue is gone with the engine
    EXPECT_EQ(log.countPrefix(kLoaded), 0);
}

// An SDK that hands each load's completion to the test, to answer as no real SDK
// (and not the simulated one) would: with an ad and an error, or with neither.
struct HandOverSdk : qf::ads::NoAds {
    // Kept so that the test can answer when, and from whichever thread, it chooses.
    std::vector<InterstitialLoadCallback> completions;
    void loadInterstitial(const std::string&, const AdRequest&,
                          InterstitialLoadCallback onLoaded) override {
        completions.push_back(onLoaded);
    }
};

TEST(ControllerAnswers, AnAdWithAnErrorIsAFailureAndNeitherLogsThePrefixAlone) {
    struct Case {
        const char* name;
        bool withAd, withError;
        const char* line;
        bool held;
    };
    for (Case c :
         {Case{"ad and error", true, true,
               "interstitial ad failed to load an ad with error : Half an answer", false},
          Case{"neither", false, false,
               "interstitial ad failed to load an ad with error : ", false},
          Case{"ad alone", true, false,
               "Interstitial ad loaded with response : SimulatedAds test ad #1 for unit", true}}) {
        SCOPED_TRACE(c.name);
        ThreadLog log;
        HandOverSdk sdk;
        // A second SDK, unknown to the engine, used just to make a genuine ad to hand over. It is
        // fresh for each case, hence "#1" in the expected line.
        SimulatedAds source(opts());
        qf::Services s;
        s.log = &log;
        s.ads = &sdk;
        qf::Engine engine(s);
        engine.registerScene(
            "Ads", [](qf::Scene& scene) { scene.create("Admob").addComponent<IntiAdmob>(); });
        engine.loadScene("Ads");
        // The controller starts in this step and makes its one load request, which HandOverSdk
        // keeps without answering.
        engine.step(0.1f);
        ASSERT_EQ(sdk.completions.size(), 1u);
        std::unique_ptr<InterstitialAd> ad = c.withAd ? loadOne(source) : nullptr;
        std::optional<AdError> error;
        if (c.withError) error = AdError{"Half an answer"};
        // Answered from another thread, as an SDK would.
        std::thread([&] { sdk.completions[0](std::move(ad), error ? &*error : nullptr); }).join();
        // Taken after the answering thread has been joined and before the step. A line written
        // directly on that thread would already be counted here, so the check for one more line
        // proves that the answer waited for the main thread.
        size_t before = log.lines.size();
        engine.step(0.1f);
        ASSERT_EQ(log.lines.size(), before + 1);
        EXPECT_EQ(log.lines.back().text, c.line);
        auto* admob = engine.scene().find("Admob")->getComponent<IntiAdmob>();
        // An error wins over an ad that comes with it: the controller does not keep that ad.
        EXPECT_EQ(admob->_interstitialAd != nullptr, c.held);
        EXPECT_EQ(sdk.completions.size(), 1u) << "a failed load is not retried by itself";
    }
}

// ------------------------------------------------------ the runner's commands

struct RunResult {
    // 0 when the script ran and its expectations held, 2 for a script line that is refused.
    int code;
    std::string out, err;
};

// Builds a new engine, SDK and runner for each script, so no setting or ad carries over from one
// run to the next.
RunResult runScript(const std::string& text, bool adsOn = true) {
    std::ostringstream out, err;
    // The game's log goes to the same stream as the runner's output, so `out` holds both in the
    // order they were written.
    qf::ScriptLog log(out);
    SimulatedAds sdk(SimulatedAdsOptions::scripted(adsOn));
    qf::Services s;
    s.log = &log;
    s.ads = &sdk;
    qf::Engine engine(s);
    engine.registerScene("Ads",
                         [](qf::Scene& scene) { scene.create("Admob").addComponent<IntiAdmob>(); });
    engine.loadScene("Ads");
    qf::HeadlessDriver driver(engine);
    qf::ScriptRunner runner(driver, log, out, err);
    // Must come before run, which would otherwise not know the ads commands.
    app::addAdsCommands(runner, sdk);
    int code = runner.run(text);
    return {code, out.str(), err.str()};
}

TEST(AdsCommands, BadLinesAreNamed) {
    struct Case {
        const char* script;
        const char* error;
    };
    for (Case c : {
             // The number in each message is the script line, counted from 1; the "frames 1\nad
             // close" case shows that it follows the script, giving 2. The values -1 and 3601 lie
             // just outside the accepted range of 0 to 3600.
             Case{"ads", "script:1: 'ads' takes 1 to 2 argument(s), got 0"},
             Case{"ads sometimes", "script:1: unknown ads setting 'sometimes' (fill, nofill, "
                                   "delay SECONDS, open ok|fail)"},
             Case{"ads fill now", "script:1: 'ads fill' takes no value"},
             Case{"ads delay", "script:1: 'ads delay' needs the delay in game seconds"},
             Case{"ads delay soon", "script:1: ads delay must be 0 to 3600 game seconds: 'soon'"},
             Case{"ads delay -1", "script:1: ads delay must be 0 to 3600 game seconds: '-1'"},
             Case{"ads delay 3601", "script:1: ads delay must be 0 to 3600 game seconds: '3601'"},
             Case{"ads cap", "script:1: 'ads cap' needs the game seconds between interstitials "
                             "(0: none)"},
             Case{"ads cap often", "script:1: ads cap must be 0 to 86400 game seconds: 'often'"},
             Case{"ads cap -5", "script:1: ads cap must be 0 to 86400 game seconds: '-5'"},
             Case{"ads open", "script:1: 'ads open' takes ok or fail"},
             Case{"ads open maybe", "script:1: 'ads open' takes ok or fail: 'maybe'"},
             Case{"ad open", "script:1: unknown ad action 'open' (close)"},
             Case{"frames 1\nad close", "script:2: no interstitial is shown to close"},
             Case{"print ads now", "script:1: 'print ads' takes 0 argument(s), got 1"},
         }) {
        SCOPED_TRACE(c.script);
        RunResult r = runScript(c.script);
        EXPECT_EQ(r.code, 2);
        // Compares the whole error stream, so a second message or any extra text fails the case.
        EXPECT_EQ(r.err, std::string(c.error) + "\n");
    }
}

TEST(AdsCommands, ScriptedRunsMeetAnInterstitialOnlyWhenTheyAskForOne) {
    // Without "ads fill" the controller's load is made and refused, giving loads=1 and no
    // interstitial, while the banner does fill.
    RunResult r = runScript("frames 60\nprint ads\nexpect ads banner=1 interstitial=none "
                            "loads=1 shows=0\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    // With ads off, "ads fill" is accepted but cannot turn them on: the load is still counted and
    // refused, and the banner stays away as well.
    r = runScript("ads fill\nframes 60\nprint ads\nexpect ads banner=0 interstitial=none "
                  "loads=1 shows=0\n",
                  false);
    EXPECT_EQ(r.code, 0) << r.err << r.out;
}

} // namespace
