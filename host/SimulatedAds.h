// A stand-in for a mobile ads SDK, close enough to a real one to exercise the game's
// ad controller: banners that show once loaded, interstitial loads that answer later
// with an ad or an error, can-show/show/destroy, and closed / failed-to-open events.
// Its behaviour is set by options. Answers are delivered from the SDK's own thread.
#pragma once

#include "Ads.h"

#include <memory>
#include <mutex>
#include <vector>

namespace qf::ads {

struct SimulatedAdsOptions {
    bool enabled = true;     // false: no banner, loads never fill
    bool fill = true;        // loads bring an ad (true) or a "No fill" error
    double loadDelay = 0.5;  // game seconds from a load request to its answer
    bool openSucceeds = true;
};

class SimulatedAds : public AdsSdk {
  public:
    explicit SimulatedAds(SimulatedAdsOptions options = {});
    ~SimulatedAds() override;

    SimulatedAdsOptions& options() { return options_; }

    void initialize(std::function<void(const InitStatus&)> onComplete) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          InterstitialLoadCallback onLoaded) override;

    AdOverlay overlay() const override;
    void closeShown() override;
    void tick(double gameTime) override;

    // For the runner and tests.
    enum class State { None, Loading, Ready, Shown };
    State interstitialState() const;
    int loads() const { return loads_; }
    int shows() const { return shows_; }
    bool bannerShown() const;

    struct Impl;

  private:
    std::shared_ptr<Impl> impl_;
    SimulatedAdsOptions options_;
    int loads_ = 0;
    int shows_ = 0;
};

} // namespace qf::ads
