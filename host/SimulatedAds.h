// A stand-in for a mobile ads SDK, close enough to a real one to exercise the game's
// ad controller: banners that show once a request has loaded into them, interstitial
// loads that answer later with an ad or a "No fill" error, can-show / show / destroy,
// response information, and the closed / failed-to-open events.
//
// Like a real SDK it answers from a thread of its own: load completions, the
// initialisation completion and the interstitial events all run on the SDK's worker
// thread. Unlike a real one it keeps time by the game's clock (tick), and each tick
// waits until the worker has delivered everything that was due, so a headless run
// sees every answer in the same frame every time.
//
// Threads: the calls below are made on the main thread; the ad and banner handles may
// be used from any thread, and outlive the SDK harmlessly (they then do nothing but
// say whether the ad could still be shown).
#pragma once

#include "Ads.h"
#include "Painter.h"

#include <memory>
#include <string>
#include <thread>

namespace qf::ads {

struct SimulatedAdsOptions {
    bool enabled = true;      // false: no banner shows and no load fills
    bool fill = true;         // interstitial loads bring an ad, or a "No fill" error
    bool bannerFill = true;   // banner loads bring an ad, or the banner shows nothing
    double loadDelay = 0.5;   // game seconds from a request to its answer
    bool openSucceeds = true; // showing an interstitial opens it, or fails to open
    // The frequency cap a publisher sets on a real network: for this many game seconds
    // after an interstitial opened, interstitial loads answer "No fill". 0: no cap.
    double frequencyCap = 0;
    // The same kind of cap from the start of the game: no interstitial load fills in its
    // first this many game seconds. 0: none.
    double startCap = 0;
    // Both caps as one figure, as the options and the scripts set them.
    void setCap(double seconds) { frequencyCap = startCap = seconds; }

    // A player's game: one interstitial per 90 seconds of play at most, and none in
    // its first 90 seconds.
    static constexpr double kPlayFrequencyCap = 90;
    static SimulatedAdsOptions played(bool adsOn);

    // Scripted runs: the banner fills, interstitials do not until a script asks for
    // them (`ads fill`), so that a script meets a full-screen ad only on purpose.
    static SimulatedAdsOptions scripted(bool adsOn);
};

class SimulatedAds : public AdsSdk {
  public:
    explicit SimulatedAds(SimulatedAdsOptions options = {});
    ~SimulatedAds() override; // joins the SDK's thread; answers not given are dropped
    SimulatedAds(const SimulatedAds&) = delete;
    SimulatedAds& operator=(const SimulatedAds&) = delete;

    // Fill and open outcomes are decided when the SDK answers, the delay when a
    // request is made.
    SimulatedAdsOptions options() const;
    void setOptions(const SimulatedAdsOptions& options);

    void initialize(Callback<const InitStatus&> onComplete) override;
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          InterstitialLoadCallback onLoaded) override;
    void forget(const void* context) override;

    AdOverlay overlay() const override;
    bool coversGame() const override;
    // Draws the test banner at the bottom of the screen and the shown test
    // interstitial over everything, with its close button.
    void drawOverlay(int screenWidth, int screenHeight, bool dark, Emitter& out) const override;
    // A shown interstitial takes every touch, and one that lands on its close button
    // closes it; the banner takes those on it where `bannerTakes`.
    bool takeTouches(std::vector<Touch>& touches, int screenWidth, int screenHeight,
                     bool bannerTakes) override;
    // The player closes the shown interstitial; its closed event follows at the next
    // tick. Nothing happens when none is shown.
    void closeShown() override;
    bool closeButton(int screenWidth, int screenHeight, PixelRect& out) const override;
    // Delivers, on the SDK's thread, every answer and event due by `gameTime`, and
    // returns when they have all been delivered.
    void tick(double gameTime) override;
    double nextDue() const override;

    // For the runner and tests.
    enum class State { None, Loading, Ready, Shown };
    // Shown if one is on screen, else ready if a delivered ad can be shown, else
    // loading if a request is unanswered, else none.
    State interstitialState() const;
    int loads() const; // interstitial load requests so far
    int shows() const; // interstitials that opened
    bool bannerShown() const;
    std::thread::id sdkThread() const;

    struct Impl;

  private:
    class Worker;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Worker> worker_;
};

const char* stateName(SimulatedAds::State state);

// Where the simulated ads are on a screen of this many pixels (origin top-left): the
// banner's place at the bottom, and the shown interstitial's close button.
PixelRect bannerRect(int screenWidth, int screenHeight);
PixelRect adCloseRect(int screenWidth, int screenHeight);

} // namespace qf::ads
