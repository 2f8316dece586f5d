// The advertising controller: a banner at the bottom and at most one interstitial
// at hand, shown after wins and on restarts, replaced after every close or failure.
#pragma once

#include "host/Ads.h"
#include "host/Scene.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class IntiAdmob : public qf::Component {
  public:
    IntiAdmob();

    std::string _bannerViewId;
    std::string _interstitialAdId;
    std::unique_ptr<qf::ads::BannerView> _bannerView;
    std::unique_ptr<qf::ads::InterstitialAd> _interstitialAd;
    bool interstitialAdShowFlag = true; // the next win may show an interstitial

    void start() override;
    void CreateBannerView();
    void LoadAd();
    void DestroyBannerView();
    void LoadInterstitialAd();
    void ShowInterstitialAd();
    void RegisterReloadHandler(qf::ads::InterstitialAd& interstitialAd);

  private:
    // An answer of the SDK, from whatever thread it came on, until the main thread
    // handles it at the start of the next frame.
    struct AdEvent {
        enum Kind { Loaded, Closed, FailedToOpen } kind;
        std::unique_ptr<qf::ads::InterstitialAd> ad; // Loaded: the interstitial, or none
        bool failed = false;                         // Loaded: an error came
        std::string error;                           // the error's text
    };
    // The handlers given to the SDK, bound to this component; the engine has the SDK
    // forget them when it goes.
    void onLoaded(std::unique_ptr<qf::ads::InterstitialAd> ad, const qf::ads::AdError* error);
    void onClosed();
    void onFailedToOpen(const qf::ads::AdError& error);
    void post(AdEvent event);
    void handleAdEvent();

    std::mutex eventsMutex_;
    std::vector<AdEvent> events_; // those before handled_ have been handled
    size_t handled_ = 0;
};
