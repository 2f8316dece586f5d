// The mobile ads SDK as the game sees it: banner views and interstitial ads.
//
// The caller owns the handles it is given. Letting a handle go lets go of the handle
// only: the ad it stands for stays (on screen, if it is) until destroy().
// The SDK answers through Callbacks (host/Callback.h), each a function bound to the
// object it acts on. Answers and events may come on any thread; callers that need the
// main thread bring them there themselves. A caller that goes away while answers may
// still come first has the SDK forget it.
#pragma once

#include "Callback.h"
#include "Input.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace qf {
class Emitter;
struct PixelRect;
} // namespace qf

namespace qf::ads {

struct AdError {
    std::string message;
    const std::string& toString() const { return message; }
};

struct ResponseInfo {
    std::string text;
    const std::string& toString() const { return text; }
};

struct InitStatus {
    bool ready = true;
};

struct AdSize {
    int width = 320; // density-independent pixels
    int height = 50;
    static AdSize Banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom, BottomLeft, BottomRight };

// A default request; the game sets nothing on it.
struct AdRequest {};

// A function the SDK calls back; empty: nothing is called.
template <class... Args> using Callback = qf::Callback<void(Args...)>;

class BannerView {
  public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void destroy() = 0;
};

class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    virtual bool canShowAd() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
    virtual const ResponseInfo* getResponseInfo() const = 0; // none: nullptr
    // Events; each add appends a handler, as SDK events do.
    virtual void addClosedHandler(Callback<> handler) = 0;
    virtual void addFailedToOpenHandler(Callback<const AdError&> handler) = 0;
};

// The load completion: the loaded interstitial (the callee's from then on) or none, and
// the load error or none.
using InterstitialLoadCallback = Callback<std::unique_ptr<InterstitialAd>, const AdError*>;

// What a renderer needs to draw the ads on top of the game.
struct AdOverlay {
    bool bannerVisible = false;
    AdSize bannerSize{};
    bool interstitialShown = false;
};

class AdsSdk {
  public:
    virtual ~AdsSdk() = default;
    virtual void initialize(Callback<const InitStatus&> onComplete) = 0;
    virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  InterstitialLoadCallback onLoaded) = 0;
    // Drops every completion and event handler bound to `object` that has not run yet:
    // none of them runs after this returns. On the thread that ticks.
    virtual void forget(const void* /*object*/) {}

    // Presentation side, for the engine's frame, on the main thread. What the SDK
    // shows over the game it draws itself, after the game, into the frame's display
    // list (screen pixels, origin top-left). It takes the frame's touches (the same
    // pixels) that land on what it shows: takeTouches removes them from `touches`
    // (the banner's only where `bannerTakes`, as in a frame around the game) and
    // answers true while a full-screen ad covers the game and so takes them all. The
    // player closes that with a tap on its close button, or through closeShown().
    virtual AdOverlay overlay() const { return {}; }
    virtual bool coversGame() const { return overlay().interstitialShown; }
    virtual void closeShown() {}
    // Where the shown full-screen ad draws its close button (screen pixels, origin
    // top-left), for a keyboard's focus ring; false where the SDK does not say.
    virtual bool closeButton(int /*screenWidth*/, int /*screenHeight*/, PixelRect& /*out*/) const {
        return false;
    }
    // Draws the SDK's own views over the game; `dark`: the game shows its dark mode (a test
    // ad follows it).
    virtual void drawOverlay(int /*screenWidth*/, int /*screenHeight*/, bool /*dark*/,
                             Emitter& /*out*/) const {}
    virtual bool takeTouches(std::vector<Touch>& /*touches*/, int /*screenWidth*/,
                             int /*screenHeight*/, bool /*bannerTakes*/) {
        return coversGame();
    }
    // Called by the host once per frame on the main thread with the game time.
    virtual void tick(double /*gameTime*/) {}
    // Game time by which a tick has something to deliver (now, when something is
    // waiting already); infinity when nothing is on its way. An SDK that answers on
    // its own, not in tick, says 0: the host then never rests.
    virtual double nextDue() const { return std::numeric_limits<double>::infinity(); }
};

} // namespace qf::ads

namespace qf::ads {

// Ads switched off: banners are never shown and interstitial loads never complete.
class NoAds : public AdsSdk {
  public:
    void initialize(Callback<const InitStatus&> onComplete) override;
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          InterstitialLoadCallback onLoaded) override;
};

} // namespace qf::ads
